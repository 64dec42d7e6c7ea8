// Deciding the outputs of a run before it starts; see output_plan.h.
#include "output_plan.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "file_placement.h"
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

// Every single-page name that `path` may be a page name of.
std::vector<fs::path> PageBasesOf(const fs::path &path) {
    std::vector<fs::path> bases;
    if (auto base = PageBase(path))
        bases.push_back(*base);
    if (auto base = PicturePageBase(path))
        bases.push_back(*base);
    return bases;
}

// One name a run may write: an output or a --show-removed picture of one input. `paged`:
// the input may give it several pages, each under NAME-pNNNN with this name's ending.
struct PlannedName {
    fs::path key;
    fs::path written; // as the run will name it, symbolic links not followed
    bool paged;
    size_t file;
    bool picture;
};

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
        CheckFolders();
        return messages_;
    }

  private:
    // Every name the run writes whose name is known before the run: the output of each
    // input and, with --show-removed, its picture.
    std::vector<PlannedName> Names() const {
        std::vector<PlannedName> names;
        const std::string &pictures = options_.pipeline.showRemovedDir;
        for (size_t i = 0; i < files_.size(); ++i) {
            fs::path output = OutputPathFor(files_[i], options_);
            names.push_back({Key(output), output, perPage_, i, false});
            if (!pictures.empty()) {
                fs::path picture = RemovedPicturePath(pictures, files_[i], 0);
                names.push_back({Key(picture), picture, true, i, true});
            }
        }
        return names;
    }

    // Each written name, and every planned name that could take the same one: the same
    // name, or a page name (NAME-p0003.png) of one that may have several pages.
    std::map<fs::path, std::vector<PlannedName>> Groups() const {
        std::map<fs::path, std::vector<PlannedName>> groups;
        std::vector<PlannedName> names = Names();
        for (const PlannedName &name : names)
            groups[name.key].push_back(name);
        std::map<fs::path, std::vector<PlannedName>> pages;
        for (const PlannedName &name : names)
            for (const fs::path &base : PageBasesOf(name.key)) {
                auto found = groups.find(base);
                if (found != groups.end() &&
                    std::any_of(found->second.begin(), found->second.end(),
                                [](const PlannedName &n) { return n.paged; }))
                    pages[base].push_back(name);
            }
        for (auto &[base, members] : pages)
            groups[base].insert(groups[base].end(), members.begin(), members.end());
        return groups;
    }

    std::set<size_t> Collisions() const {
        std::set<size_t> colliding;
        for (const auto &[target, members] : Groups())
            if (members.size() > 1)
                for (const PlannedName &member : members)
                    colliding.insert(member.file);
        return colliding;
    }

    std::string CollisionText(const std::vector<PlannedName> &members,
                              const fs::path &target) const {
        std::set<size_t> inputs;
        size_t pictures = 0;
        for (const PlannedName &member : members) {
            inputs.insert(member.file);
            pictures += member.picture ? 1 : 0;
        }
        const bool onlyPictures = pictures == members.size();
        std::string text =
            onlyPictures ? "--show-removed name collision: " : "output name collision: ";
        size_t m = 0;
        for (size_t input : inputs)
            text += (m++ ? ", " : "") + files_[input].path.string();
        text += (onlyPictures ? " would all be drawn to " : " would all be written to ") +
                target.string();
        if (pictures > 0 && !onlyPictures)
            text += " (outputs and --show-removed pictures alike)";
        return text;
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

    // The pictures of --show-removed are outputs of the run too: none may replace an input
    // (sharing a name is caught with the outputs, in Groups()).
    void CheckRemovedPictures() {
        const std::string &folder = options_.pipeline.showRemovedDir;
        if (folder.empty())
            return;
        std::map<fs::path, size_t> inputPictureBases;
        for (const auto &[key, index] : inputs_)
            if (auto base = PicturePageBase(key))
                inputPictureBases.emplace(*base, index);
        for (size_t i = 0; i < files_.size(); ++i) {
            fs::path picture = Key(RemovedPicturePath(folder, files_[i], 0));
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
        // Replacing a device or FIFO by a plain file (/dev/null, run as root) would break
        // whatever else uses it; a symbolic link would lose the link.
        if (std::string kind = imaging::NonRegularKind(options_.reportPath); !kind.empty()) {
            messages_.push_back("the report " + options_.reportPath + " is " + kind +
                                ", not a regular file: a report is never written over one");
            return;
        }
        fs::path folder = report.parent_path().empty() ? "." : report.parent_path();
        if (!fs::is_directory(folder, ec))
            messages_.push_back("cannot write the report " + options_.reportPath + ": " +
                                folder.string() + " is not a folder");
        else if (access(folder.c_str(), W_OK | X_OK) != 0)
            messages_.push_back("cannot write the report " + options_.reportPath + ": " +
                                folder.string() + ": " + std::strerror(errno));
    }

    // Every output and picture is a regular file in a folder that can be made and written.
    // What cannot be (a name held by a device, FIFO or link; a folder name held by a file
    // that exists or that this run writes; a folder the run may not write into) stops the
    // run here, rather than failing each file after its pages were cleaned.
    void CheckFolders() {
        std::vector<PlannedName> names = Names();
        std::map<fs::path, size_t> planned;
        for (const PlannedName &name : names)
            planned.emplace(name.key, name.file);
        std::set<fs::path> checked;
        for (const PlannedName &name : names) {
            const std::string what =
                (name.picture ? "the picture of what was removed from " : "the output of ") +
                files_[name.file].path.string();
            if (std::string kind = imaging::NonRegularKind(name.written.string()); !kind.empty())
                messages_.push_back(what + ", " + name.written.string() + ", exists and is " +
                                    kind + ", not a regular file: it is never replaced");
            for (fs::path folder = name.key.parent_path();
                 !folder.empty() && folder != folder.root_path(); folder = folder.parent_path()) {
                if (auto owner = planned.find(folder); owner != planned.end()) {
                    messages_.push_back(what + " needs a folder " + folder.string() +
                                        ", which is also the output name of " +
                                        files_[owner->second].path.string());
                    break;
                }
                struct stat info;
                if (stat(folder.c_str(), &info) != 0)
                    continue; // made by the run
                if (!checked.insert(folder).second)
                    break;
                if (!S_ISDIR(info.st_mode))
                    messages_.push_back("cannot write " + name.written.string() + ": " +
                                        folder.string() + " is a file, not a folder");
                else if (access(folder.c_str(), W_OK | X_OK) != 0)
                    messages_.push_back("cannot write into " + folder.string() + ": " +
                                        std::strerror(errno));
                break;
            }
        }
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
