#pragma once
// Shards read back and added up: a shard's --json file checked whole against what one shard of
// its run can hold, shard files read the way the game reads its files, and the merge of a run's
// shards one file at a time, so that a million shards take no more memory than ten.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sim/Report.h"

namespace selva::sim {

inline constexpr std::size_t kMaxShardFileBytes = 1 << 20;  // a shard's file is about 12 kB
inline constexpr uint64_t kMaxShards = 1 << 24;

struct ShardParse {
    std::optional<RunResult> result;
    std::string error;  // one line, when result is empty
};

// One shard's JSON text, every field checked against its type and against what a shard of the
// run it names can hold (its spins, its blocks, the bet price, the counts that must add up).
ShardParse parseShardJson(std::string_view text);

struct FileRead {
    std::optional<std::string> text;
    std::string error;  // one line, when text is empty
};

// Reads a regular file of at most `limit` bytes: a folder, FIFO or device is refused at once,
// never waited on or read without end.
FileRead readLimitedFile(const std::string& path, std::size_t limit);

struct NamedText {
    std::string name;  // the file it came from
    std::string text;
};

// The shard files of a merge, handed out one at a time.
class ShardSource {
public:
    virtual ~ShardSource() = default;
    // The next shard file; false at the end, or on an error, which is then set.
    virtual bool next(NamedText& shard, std::string& error) = 0;
    // Back to the first file (to name a file again in an error line).
    virtual void rewind() = 0;
};

// Shards already in memory.
class TextShards : public ShardSource {
public:
    explicit TextShards(const std::vector<NamedText>& texts) : files(texts) {}
    bool next(NamedText& shard, std::string& error) override;
    void rewind() override { at = 0; }

private:
    const std::vector<NamedText>& files;
    std::size_t at = 0;
};

// Shard files named on the command line: each a shard file, a folder (its *.json files), or,
// marked as a list, a file that names one shard file (or folder) per line.
class PathShards : public ShardSource {
public:
    struct Entry {
        std::string path;
        bool isList = false;
    };
    explicit PathShards(std::vector<Entry> paths) : entries(std::move(paths)) {}
    bool next(NamedText& shard, std::string& error) override;
    void rewind() override;

private:
    bool open(const std::string& path, bool isList, std::string& error);
    bool nextPath(std::string& path, std::string& error);

    std::vector<Entry> entries;
    std::size_t at = 0;
    std::unique_ptr<std::ifstream> list;
    std::string listName;
    std::optional<std::filesystem::directory_iterator> folder;
    std::string folderName;
};

struct MergeResult {
    std::optional<RunResult> merged;
    std::string error;  // one line, when merged is empty
};

// Adds up the shards of one run. Refuses files that are not a shard, shards of other builds,
// versions, seeds or settings, of different splits, and duplicate, missing or interrupted shards.
MergeResult mergeShards(ShardSource& source);
MergeResult mergeShards(const std::vector<NamedText>& files);

// Progress across shards: each shard's --progress-file holds "DONE TOTAL", and the run's command
// sums the files of a folder into one bar.
void writeProgress(const std::string& path, uint64_t done, uint64_t total);  // best effort
struct ProgressSum {
    uint64_t done = 0;
    uint64_t files = 0;
};
ProgressSum sumProgress(const std::string& dir);  // every *.progress file in dir
std::string progressLine(uint64_t done, uint64_t total, uint64_t shards);

}  // namespace selva::sim
