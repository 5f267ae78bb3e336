// Every include of the source folders points down the README's layout table: a folder includes its
// own headers and those of the folders it may use, never one above it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What each folder may include besides itself, as the README's layout table says. A folder not
// listed here is unknown to the test, which fails on it so that the table and this test move
// together. "*" is everything.
const std::map<std::string, std::set<std::string>>& mayUse() {
    // Every layer of platform/; below() adds these to a folder's own set.
    static const std::set<std::string> platformAll{"platform/db",    "platform/memdata", "platform/ui",
                                                   "platform/grid",  "platform/chart",   "platform/imaging",
                                                   "platform/report"};
    // Takes the set by value and returns it with the platform layers added; no call here passes
    // false, so each set built this way includes platform.
    static const auto below = [](std::set<std::string> folders, bool withPlatform = true) {
        if (withPlatform) folders.insert(platformAll.begin(), platformAll.end());
        return folders;
    };
    static const std::set<std::string> datamoduleAndBelow = below({"datamodule", "nutrition", "schema"});
    static const std::set<std::string> commonAndBelow = below({"common", "datamodule", "nutrition", "schema"});
    // Keys are layout folders as layoutFolder() returns them, values the folders they may include;
    // each platform layer lists only the layers under it, and platform/db and platform/imaging may
    // include nothing but themselves.
    static const std::map<std::string, std::set<std::string>> rules{
        {"programs", {"*"}},
        {"testsupport", {"*"}},
        {"bench", {"*"}},
        {"tools", datamoduleAndBelow},
        {"app", commonAndBelow},
        {"foods", commonAndBelow},
        {"people", [] {
             // people alone may also include tracker.
             auto s = commonAndBelow;
             s.insert("tracker");
             return s;
         }()},
        {"tracker", commonAndBelow},
        {"recipes", commonAndBelow},
        {"maintenance", commonAndBelow},
        {"reports", datamoduleAndBelow},
        {"packer", {"schema", "platform/db", "platform/memdata"}},
        {"common", datamoduleAndBelow},
        {"datamodule", below({"nutrition", "schema"})},
        // Pure food rules: nothing of platform/.
        {"nutrition", {"schema"}},
        {"schema", {"platform/db"}},
        {"platform/report",
         {"platform/db", "platform/memdata", "platform/ui", "platform/grid", "platform/chart", "platform/imaging"}},
        {"platform/grid", {"platform/db", "platform/memdata", "platform/ui"}},
        {"platform/chart", {"platform/db", "platform/ui"}},
        {"platform/ui", {"platform/db"}},
        {"platform/memdata", {"platform/db"}},
        {"platform/imaging", {}},
        {"platform/db", {}},
    };
    return rules;
}

// The folder of the layout a path inside the source tree belongs to: "foods", "platform/db".
std::string layoutFolder(const std::string& relative) {
    // Example: "foods/x.cpp" gives "foods", "platform/db/table.h" gives "platform/db"; "README.md"
    // and "platform/x.h" have too few slashes and give an empty string, which callers skip.
    const auto slash = relative.find('/');
    if (slash == std::string::npos) return {};
    const std::string top = relative.substr(0, slash);
    if (top != "platform") return top;
    const auto next = relative.find('/', slash + 1);
    return next == std::string::npos ? std::string() : relative.substr(0, next);
}

fs::path sourceDir() {
    // The environment variable, when set, wins over the path compiled in as
    // PELMO_LAYOUT_SOURCE_DIR.
    const char* dir = std::getenv("PELMO_SOURCE_DIR");
    return dir ? fs::path(dir) : fs::path(PELMO_LAYOUT_SOURCE_DIR);
}

bool isSource(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".cpp";
}

bool underBuildFolder(const fs::path& relative) {
    const std::string top = relative.begin()->string();
    // Skips every tree whose first component starts with "build" or with a dot.
    return top.rfind("build", 0) == 0 || top.front() == '.';
}

} // namespace

TEST(Layout, NoIncludePointsUpTheLayout) {
    const fs::path top = sourceDir();
    ASSERT_TRUE(fs::exists(top / "README.md")) << top;
    // Only quoted includes match, so angle-bracket includes are never checked; group 1 is the
    // included path.
    const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<std::string> faults;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
        if (!entry.is_regular_file() || !isSource(entry.path())) continue;
        const fs::path relative = fs::relative(entry.path(), top);
        if (underBuildFolder(relative)) continue;
        const std::string file = relative.generic_string();
        const std::string folder = layoutFolder(file);
        // A file at the top of the tree has no layout folder, and cmake is left out of the layout.
        if (folder.empty() || folder == "cmake") continue;
        const auto rule = mayUse().find(folder);
        // A folder outside the rules is itself a fault, so a new folder fails this test until it
        // is added to mayUse().
        if (rule == mayUse().end()) {
            faults.push_back(file + ": the folder " + folder + " is not in the layout");
            continue;
        }
        // Files in any tests/ subfolder may also include testsupport, whatever their folder's rule
        // says.
        const bool test = file.find("/tests/") != std::string::npos;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        int lineNumber = 0;
        while (std::getline(in, line)) {
            ++lineNumber;
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string target = layoutFolder(m[1].str());
            // Includes within the folder itself, of paths with no layout folder, and of folders
            // the rules do not name all pass.
            if (target.empty() || target == folder || !mayUse().contains(target)) continue;
            const std::set<std::string>& allowed = rule->second;
            if (allowed.contains("*") || allowed.contains(target)) continue;
            if (test && target == "testsupport") continue;
            faults.push_back(file + ":" + std::to_string(lineNumber) + " includes " + m[1].str() + ", above " +
                             folder);
        }
    }
    // Beyond the README check, more than 100 checked files shows the real tree was read; a
    // near-empty tree would otherwise find no faults and pass.
    EXPECT_GT(files, 100) << "the source tree was not found where it was looked for";
    std::ostringstream all;
    for (const std::string& f : faults)
        all << f << '\n';
    EXPECT_TRUE(faults.empty()) << all.str();
}

// The README's layout table names every folder this test knows, so that the two say the same.
TEST(Layout, TheReadmeTableNamesEveryFolder) {
    std::ifstream readme(sourceDir() / "README.md");
    ASSERT_TRUE(readme);
    std::set<std::string> named;
    // A backquoted folder name with a trailing slash, one or two levels deep, such as `foods/` or
    // `platform/report/`.
    const std::regex folder("`([a-z0-9_]+(/[a-z0-9_]+)?)/`");
    std::string line;
    bool inLayout = false;
    while (std::getline(readme, line)) {
        // Each level-two heading resets the state, so only rows between "## Layout" and the next
        // such heading are read.
        if (line.rfind("## ", 0) == 0) inLayout = line == "## Layout";
        if (!inLayout || line.rfind("| ", 0) != 0) continue;
        // Only the first cell is searched: the text before the second pipe of a row that starts
        // with "| ".
        const std::string firstCell = line.substr(0, line.find('|', 2));
        for (std::sregex_iterator it(firstCell.begin(), firstCell.end(), folder), end; it != end; ++it)
            named.insert((*it)[1].str());
    }
    for (const auto& [name, rule] : mayUse()) {
        // programs and tools are looked up under the subfolder the README row names.
        const std::string shown = name == "programs" ? "programs/pelmo146" : name == "tools" ? "tools/mkdata" : name;
        if (name.rfind("platform/", 0) == 0 && name != "platform/report") continue; // one row for the layers
        EXPECT_TRUE(named.contains(shown)) << shown << " has no row in the README's layout table";
    }
}
