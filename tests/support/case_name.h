// The name generator of the value-parameterised tables: each case is named by its `name`
// member, so that a failing case reads as what it is and keeps its CTest name.
#ifndef TRIMORA_TEST_CASE_NAME_H
#define TRIMORA_TEST_CASE_NAME_H

#include <string>

#include <gtest/gtest.h>

namespace testsupport {

struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case> &info) const {
        return std::string(info.param.name);
    }
};

} // namespace testsupport

#endif
