// Shares of a collection for many machines (`--shard K/N`): the inputs are sorted by path
// and the K-th of N machines takes every N-th file starting with the K-th, so that any job
// runner can spread a collection with no coordination. A file (all of its pages) always
// stays in one share, and the N shares together hold every file exactly once.
#ifndef TRIMORA_CLI_PIPELINE_SHARD_H
#define TRIMORA_CLI_PIPELINE_SHARD_H

#include <string>
#include <vector>

#include "input_collector.h"

namespace cli::pipeline {

struct Shard {
    unsigned index = 1; // K, from 1
    unsigned count = 1; // N
};

// Parses "K/N" with 1 <= K <= N.
bool ParseShard(const std::string &text, Shard &shard, std::string &error);

// The files of share K of N, in path order.
std::vector<InputFile> SelectShard(std::vector<InputFile> files, const Shard &shard);

} // namespace cli::pipeline

#endif
