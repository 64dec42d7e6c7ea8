// Collecting the input files of a batch; see input_collector.h.
#include "input_collector.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fnmatch.h>
#include <map>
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

// A shorter way to the same file is one through fewer folders: the outermost folder that
// reaches a file names it.
size_t Depth(const fs::path &relative) {
    return static_cast<size_t>(std::distance(relative.begin(), relative.end()));
}

} // namespace

bool IsOwnOutputName(const fs::path &path) {
    std::string name = path.filename().string();
    bool written = false;
    bool document = false; // a PDF holds every page: never one file per page
    for (const char *extension : {".tif", ".png", ".pbm", ".pdf"}) {
        const size_t length = std::strlen(extension);
        if (name.size() > length && name.compare(name.size() - length, length, extension) == 0) {
            name.resize(name.size() - length);
            written = true;
            document = std::strcmp(extension, ".pdf") == 0;
            break;
        }
    }
    if (!written)
        return false;
    // A page of a one-file-per-page output: NAME.clean-p0001.png.
    size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])))
        --digits;
    if (!document && name.size() - digits >= 4 && digits >= 2 &&
        name.compare(digits - 2, 2, "-p") == 0)
        name.resize(digits - 2);
    static const std::string kMark = ".clean";
    return name.size() > kMark.size() &&
           name.compare(name.size() - kMark.size(), kMark.size(), kMark) == 0;
}

bool HasKnownImageExtension(const fs::path &path) {
    std::string extension = path.extension().string();
    if (extension.size() < 2)
        return false;
    return IsImageExtension(imaging::LowerCaseAscii(extension.substr(1)));
}

Collection CollectInputs(const std::vector<std::string> &inputs, const CollectSettings &settings,
                         std::istream &listInput) {
    Collection result;
    std::vector<InputFile> &files = result.files;
    std::vector<InputProblem> &problems = result.problems;
    std::map<fs::path, size_t> seen; // a file's one spelling -> its place in `files`
    std::error_code ec;
    std::set<fs::path> excluded;
    for (const fs::path &folder : settings.excludeFolders)
        if (!folder.empty())
            excluded.insert(fs::weakly_canonical(folder, ec));

    auto addFile = [&](const fs::path &path, const fs::path &relative) {
        fs::path key = fs::weakly_canonical(path, ec);
        if (ec)
            key = fs::absolute(path, ec);
        auto [found, added] = seen.emplace(key, files.size());
        if (added)
            files.push_back({path, relative});
        else if (Depth(relative) > Depth(files[found->second].relative))
            files[found->second] = {path, relative};
    };
    auto wanted = [&](const fs::path &path) {
        std::string name = path.filename().string();
        if (!settings.glob.empty())
            return fnmatch(settings.glob.c_str(), name.c_str(), 0) == 0;
        return HasKnownImageExtension(path);
    };
    auto addNamed = [&](const std::string &name) {
        result.named.push_back({name, 0});
        fs::path path(name);
        fs::file_status status = fs::status(path, ec);
        if (ec || !fs::exists(status)) {
            // A missing name, or one that cannot be reached (a loop of symbolic links, a
            // folder on the way that may not be searched): the system's own reason.
            bool missing = !ec || ec == std::errc::no_such_file_or_directory;
            problems.push_back(
                {name, missing ? "no such file or folder" : "cannot reach it: " + ec.message()});
            return;
        }
        if (fs::is_regular_file(status)) {
            addFile(path, path.filename());
            result.named.back().files = 1;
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
            if (!it->is_regular_file(ec) || !wanted(it->path()))
                continue;
            if (settings.skipOwnOutputs && IsOwnOutputName(it->path()))
                result.skipped.push_back(it->path());
            else
                found.push_back(it->path());
        }
        if (found.empty()) {
            problems.push_back({name, "no image files found in this folder"});
            return;
        }
        std::sort(found.begin(), found.end());
        result.named.back().files = found.size();
        for (const auto &file : found)
            addFile(file, file.lexically_relative(path));
    };

    for (const auto &input : inputs) {
        if (input != "-") {
            addNamed(input);
            continue;
        }
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(listInput, line, settings.listSeparator)) {
            if (settings.listSeparator == '\n') {
                if (line.find('\0') != std::string::npos) {
                    result.refusal = "the list on standard input holds a NUL byte (as find "
                                     "-print0 writes): give -0 to read a NUL-separated list";
                    return result;
                }
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
            }
            if (!line.empty())
                lines.push_back(line);
        }
        for (const auto &named : lines)
            addNamed(named);
    }
    std::sort(result.skipped.begin(), result.skipped.end());
    result.skipped.erase(std::unique(result.skipped.begin(), result.skipped.end()),
                         result.skipped.end());
    return result;
}

} // namespace cli
