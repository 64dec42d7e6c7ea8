// Deciding the outputs of a run before it starts; see output_plan.h.
#include "output_plan.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "output_naming.h"
#include "removed_picture_file.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

// One spelling per file: symbolic links and ".." resolved as far as the path exists.
fs::path Key(const fs::path &path) {
    std::error_code ec;
    fs::path key = fs::weakly_canonical(path, ec);
    if (ec)
        key = fs::absolute(path, ec).lexically_normal();
    return key;
}

// For a name of the one-file-per-page shape NAME-pNNNN.EXT, the single-page name NAME.EXT
// it derives from: an input with that output name may produce this name too.
std::optional<fs::path> PageBase(const fs::path &path) {
    std::string name = path.filename().string();
    size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return std::nullopt;
    size_t digits = dot;
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])))
        --digits;
    if (dot - digits < 4 || digits < 2 || name.compare(digits - 2, 2, "-p") != 0)
        return std::nullopt;
    return path.parent_path() / (name.substr(0, digits - 2) + name.substr(dot));
}

// For a picture name NAME-pNNNN.removed.png, the single-page picture name NAME.removed.png.
std::optional<fs::path> PicturePageBase(const fs::path &path) {
    static const std::string kSuffix = ".removed.png";
    std::string name = path.filename().string();
    if (name.size() <= kSuffix.size() ||
        name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        return std::nullopt;
    std::optional<fs::path> base =
        PageBase(path.parent_path() / (name.substr(0, name.size() - kSuffix.size()) + ".png"));
    if (!base)
        return std::nullopt;
    return base->parent_path() / (base->stem().string() + kSuffix);
}

using FileId = std::pair<dev_t, ino_t>;

std::optional<FileId> IdOf(const fs::path &path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

class Planner {
  public:
    Planner(std::vector<InputFile> &files, const CleanOptions &options)
        : files_(files), options_(options),
          perPage_(options.format != OutputKind::Tiff && options.format != OutputKind::Pdf) {
        for (size_t i = 0; i < files_.size(); ++i) {
            fs::path key = Key(files_[i].path);
            inputs_.emplace(key, i);
            if (auto base = PageBase(key))
                inputPageBases_.emplace(*base, i);
            if (auto id = IdOf(files_[i].path))
                inputIds_.emplace(*id, i);
        }
    }

    std::vector<std::string> Plan() {
        CheckPlaces();
        for (size_t group : Collisions())
            files_[group].keepExtension = true;
        for (const auto &[target, members] : Groups())
            if (members.size() > 1)
                messages_.push_back(CollisionText(members, target));
        for (size_t i = 0; i < files_.size(); ++i)
            CheckAgainstInputs(i, Key(OutputPathFor(files_[i], options_)));
        CheckReport();
        CheckRemovedPictures();
        return messages_;
    }

  private:
    // The output name of each file, and every file whose output could take the same name.
    std::map<fs::path, std::vector<size_t>> Groups() const {
        std::map<fs::path, std::vector<size_t>> groups;
        for (size_t i = 0; i < files_.size(); ++i)
            groups[Key(OutputPathFor(files_[i], options_))].push_back(i);
        if (perPage_) {
            // A page of one input (NAME-p0003.png) can meet another input's single name.
            std::map<fs::path, std::vector<size_t>> pages;
            for (const auto &[target, members] : groups)
                if (auto base = PageBase(target); base && groups.count(*base))
                    for (size_t member : members)
                        pages[*base].push_back(member);
            for (auto &[base, members] : pages)
                groups[base].insert(groups[base].end(), members.begin(), members.end());
        }
        return groups;
    }

    std::set<size_t> Collisions() const {
        std::set<size_t> colliding;
        for (const auto &[target, members] : Groups())
            if (members.size() > 1)
                colliding.insert(members.begin(), members.end());
        return colliding;
    }

    std::string CollisionText(std::vector<size_t> members, const fs::path &target) const {
        std::sort(members.begin(), members.end());
        std::string text = "output name collision: ";
        for (size_t m = 0; m < members.size(); ++m)
            text += (m ? ", " : "") + files_[members[m]].path.string();
        return text + " would all be written to " + target.string();
    }

    // The input of the run that `target` would replace, if any: the same path, the same
    // file under another name, or (for one file per page) a page name of it.
    std::optional<size_t> InputAt(const fs::path &target) const {
        if (auto found = inputs_.find(target); found != inputs_.end())
            return found->second;
        if (auto id = IdOf(target))
            if (auto found = inputIds_.find(*id); found != inputIds_.end())
                return found->second;
        if (perPage_)
            if (auto found = inputPageBases_.find(target); found != inputPageBases_.end())
                return found->second;
        return std::nullopt;
    }

    void CheckAgainstInputs(size_t file, const fs::path &target) {
        if (auto input = InputAt(target))
            messages_.push_back("the output of " + files_[file].path.string() + ", " +
                                target.string() + ", would replace " +
                                files_[*input].path.string() + ", an input of this run");
    }

    void CheckReport() {
        if (options_.reportPath.empty())
            return;
        fs::path report = Key(options_.reportPath);
        if (auto input = InputAt(report)) {
            messages_.push_back("the report " + options_.reportPath + " would replace " +
                                files_[*input].path.string() + ", an input of this run");
            return;
        }
        // `--report scan1.tif scan2.tif` takes the first scan for the report's name.
        if (HasKnownImageExtension(report)) {
            messages_.push_back("the report " + options_.reportPath +
                                " is named like an image; give it a name such as report.json");
            return;
        }
        std::error_code ec;
        if (!options_.overwrite && fs::exists(fs::symlink_status(report, ec))) {
            messages_.push_back("the report " + options_.reportPath +
                                " exists (use --overwrite to replace it)");
            return;
        }
        std::optional<fs::path> base = PageBase(report);
        for (const auto &file : files_) {
            fs::path target = Key(OutputPathFor(file, options_));
            if (target == report || (perPage_ && base && *base == target)) {
                messages_.push_back("the report " + options_.reportPath +
                                    " would replace the output of " + file.path.string());
                return;
            }
        }
    }

    // The pictures of --show-removed are outputs of the run too: none may replace an input,
    // and no two inputs may share one.
    void CheckRemovedPictures() {
        const std::string &folder = options_.pipeline.showRemovedDir;
        if (folder.empty())
            return;
        std::map<fs::path, size_t> inputPictureBases;
        for (const auto &[key, index] : inputs_)
            if (auto base = PicturePageBase(key))
                inputPictureBases.emplace(*base, index);
        std::map<fs::path, std::vector<size_t>> pictures;
        for (size_t i = 0; i < files_.size(); ++i) {
            fs::path picture = Key(RemovedPicturePath(folder, files_[i], 0));
            pictures[picture].push_back(i);
            std::optional<size_t> input = InputAt(picture);
            if (!input)
                if (auto found = inputPictureBases.find(picture); found != inputPictureBases.end())
                    input = found->second;
            if (input)
                messages_.push_back("the picture of what was removed from " +
                                    files_[i].path.string() + ", " + picture.string() +
                                    ", would replace " + files_[*input].path.string() +
                                    ", an input of this run");
        }
        for (const auto &[picture, members] : pictures)
            if (members.size() > 1) {
                std::string text = "--show-removed name collision: ";
                for (size_t m = 0; m < members.size(); ++m)
                    text += (m ? ", " : "") + files_[members[m]].path.string();
                messages_.push_back(text + " would all be drawn to " + picture.string());
            }
    }

    void CheckPlaces() {
        std::error_code ec;
        if (!options_.outputDir.empty() && fs::exists(options_.outputDir, ec) &&
            !fs::is_directory(options_.outputDir, ec))
            messages_.push_back("the output folder " + options_.outputDir +
                                " exists and is not a folder");
        if (options_.reportPath.empty())
            return;
        fs::path report(options_.reportPath);
        if (fs::is_directory(report, ec)) {
            messages_.push_back("the report " + options_.reportPath + " is a folder");
            return;
        }
        fs::path folder = report.parent_path().empty() ? "." : report.parent_path();
        if (!fs::is_directory(folder, ec))
            messages_.push_back("cannot write the report " + options_.reportPath + ": " +
                                folder.string() + " is not a folder");
        else if (access(folder.c_str(), W_OK | X_OK) != 0)
            messages_.push_back("cannot write the report " + options_.reportPath + ": " +
                                folder.string() + " is not writable");
    }

    std::vector<InputFile> &files_;
    const CleanOptions &options_;
    bool perPage_;
    std::map<fs::path, size_t> inputs_;
    std::map<FileId, size_t> inputIds_;
    std::map<fs::path, size_t> inputPageBases_; // NAME.EXT for an input NAME-pNNNN.EXT
    std::vector<std::string> messages_;
};

} // namespace

std::vector<std::string> PlanOutputs(std::vector<InputFile> &files, const CleanOptions &options) {
    return Planner(files, options).Plan();
}

} // namespace cli
