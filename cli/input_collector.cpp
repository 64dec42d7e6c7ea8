// Collecting the input files of a batch; see input_collector.h.
#include "input_collector.h"

#include <algorithm>
#include <fnmatch.h>
#include <set>

#include "image_type_table.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

// Extensions found in folders without a glob. Besides the decoders' own table, the
// extensions that only content detection opens.
bool IsImageExtension(const std::string &lower) {
    static const char *const kExtra[] = {"pbm", "cur", "pam", "pdf"};
    if (imaging::FindImageType(lower) != 0)
        return true;
    return std::any_of(std::begin(kExtra), std::end(kExtra),
                       [&](const char *e) { return lower == e; });
}

bool IsOwnOutputName(const fs::path &path) {
    return path.stem().extension() == ".clean" ||
           path.filename().string().find(".clean-") != std::string::npos;
}

} // namespace

bool HasKnownImageExtension(const fs::path &path) {
    std::string extension = path.extension().string();
    if (extension.size() < 2)
        return false;
    return IsImageExtension(imaging::LowerCaseAscii(extension.substr(1)));
}

std::vector<InputFile> CollectInputs(const std::vector<std::string> &inputs,
                                     const CollectSettings &settings, std::istream &listInput,
                                     std::vector<InputProblem> &problems) {
    std::vector<InputFile> files;
    std::set<fs::path> seen;
    std::error_code ec;
    std::set<fs::path> excluded;
    for (const fs::path &folder : settings.excludeFolders)
        if (!folder.empty())
            excluded.insert(fs::weakly_canonical(folder, ec));

    auto addFile = [&](const fs::path &path, const fs::path &relative) {
        fs::path key = fs::weakly_canonical(path, ec);
        if (ec)
            key = fs::absolute(path, ec);
        if (seen.insert(key).second)
            files.push_back({path, relative});
    };
    auto wanted = [&](const fs::path &path) {
        std::string name = path.filename().string();
        if (settings.skipOwnOutputs && IsOwnOutputName(path))
            return false;
        if (!settings.glob.empty())
            return fnmatch(settings.glob.c_str(), name.c_str(), 0) == 0;
        return HasKnownImageExtension(path);
    };
    auto addNamed = [&](const std::string &name) {
        fs::path path(name);
        fs::file_status status = fs::status(path, ec);
        if (ec || !fs::exists(status)) {
            problems.push_back({name, "no such file or folder"});
            return;
        }
        if (fs::is_regular_file(status)) {
            addFile(path, path.filename());
            return;
        }
        // Opening a FIFO for reading waits for a writer, and a device may never end.
        if (!fs::is_directory(status)) {
            problems.push_back({name, "not a regular file (FIFO, socket or device): skipped"});
            return;
        }
        std::vector<fs::path> found;
        fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied,
                                            ec);
        if (ec) {
            problems.push_back({name, "cannot read folder: " + ec.message()});
            return;
        }
        for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) {
                problems.push_back({name, "cannot read folder: " + ec.message()});
                break;
            }
            if (it->is_directory(ec)) {
                if (!excluded.empty() && excluded.count(fs::weakly_canonical(it->path(), ec)))
                    it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file(ec) && wanted(it->path()))
                found.push_back(it->path());
        }
        if (found.empty()) {
            problems.push_back({name, "no image files found in this folder"});
            return;
        }
        std::sort(found.begin(), found.end());
        for (const auto &file : found)
            addFile(file, file.lexically_relative(path));
    };

    for (const auto &input : inputs) {
        if (input != "-") {
            addNamed(input);
            continue;
        }
        std::string line;
        while (std::getline(listInput, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty())
                addNamed(line);
        }
    }
    return files;
}

} // namespace cli
