// The authored vector art under assets/sprites: every file is well-formed SVG the window's renderer
// can draw (explicit size, a view box, no features it lacks), every reference inside a file points at
// something defined there, the inventory in the folder's README matches the files, and the sprite
// names the screens ask for resolve through Resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/resources/Resources.hpp"

namespace fs = std::filesystem;
using ludo::engine::Resources;

namespace {

// Checks the art and the text files beside it straight from disk. Helpers turn a file into text,
// text into a flat list of Elements, and a path into the name that the README and Resources use.
// Failures come back as values: parseXml returns a message, numbers an empty list, and the tests
// compare against those. A missing sprites folder gives an empty file list, which leaves the
// per-file loops with nothing to check, so a separate test demands a minimum count.
const fs::path kAssets = fs::path(LUDO_SOURCE_DIR) / "assets";
const fs::path kSprites = kAssets / "sprites";

// A file that can't be opened gives an empty string rather than an error, so callers that need the
// content assert that it is not empty. Binary mode keeps the bytes as they are on disk.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
};

/// A small XML reader for the subset the art uses: elements, attributes in double or single quotes,
/// comments, an XML declaration. Fills `elements` in document order; returns an error text or "".
std::string parseXml(const std::string& text, std::vector<Element>& elements) {
    // Names of the elements still open, innermost last. A closing tag must match the last one, and
    // the stack must be empty at the end of the text.
    std::vector<std::string> open;
    std::size_t i = 0;
    bool sawRoot = false;
    auto isNameChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' || c == '.';
    };
    while (i < text.size()) {
        const auto lt = text.find('<', i);
        // No tag is left. If an element is still open, the trailing text is accepted here and the
        // check after the loop reports the unclosed element.
        if (lt == std::string::npos) {
            for (auto k = i; k < text.size(); ++k)
                if (!std::isspace(static_cast<unsigned char>(text[k])) && open.empty())
                    return "text outside the root element";
            break;
        }
        // Once the root has closed, only comments may follow, so a second root such as the one in
        // <svg/><svg/> is rejected here.
        if (open.empty() && sawRoot) {
            if (text.compare(lt, 4, "<!--") != 0) return "content after the root element";
        }
        // Comments are skipped whole, before the other tag checks, so markup inside one is never
        // read as an element.
        if (text.compare(lt, 4, "<!--") == 0) {
            const auto end = text.find("-->", lt + 4);
            if (end == std::string::npos) return "unterminated comment";
            i = end + 3;
            continue;
        }
        if (text.compare(lt, 2, "<?") == 0) {
            const auto end = text.find("?>", lt + 2);
            if (end == std::string::npos) return "unterminated declaration";
            i = end + 2;
            continue;
        }
        if (text.compare(lt, 2, "<!") == 0) return "doctype or CDATA is not expected";
        if (text.compare(lt, 2, "</") == 0) {
            auto k = lt + 2;
            std::string name;
            while (k < text.size() && isNameChar(text[k]))
                name += text[k++];
            while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k])))
                ++k;
            if (k >= text.size() || text[k] != '>') return "bad closing tag </" + name;
            // For <svg><g></svg> the innermost open name is g, so the closing svg is refused. The
            // empty check comes first because back() needs an element.
            if (open.empty() || open.back() != name) return "closing </" + name + "> does not match";
            open.pop_back();
            i = k + 1;
            continue;
        }
        // Start tag.
        auto k = lt + 1;
        Element el;
        while (k < text.size() && isNameChar(text[k]))
            el.name += text[k++];
        if (el.name.empty()) return "element without a name";
        bool selfClosing = false;
        // One pass for each attribute, until > or /> ends the tag. Text that runs out inside the
        // tag is an error in every branch, so k is not used past the end.
        for (;;) {
            while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k])))
                ++k;
            if (k >= text.size()) return "unterminated <" + el.name;
            if (text[k] == '>') {
                ++k;
                break;
            }
            if (text.compare(k, 2, "/>") == 0) {
                selfClosing = true;
                k += 2;
                break;
            }
            std::string attr;
            while (k < text.size() && isNameChar(text[k]))
                attr += text[k++];
            if (attr.empty()) return "bad attribute in <" + el.name;
            while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k])))
                ++k;
            if (k >= text.size() || text[k] != '=') return "attribute " + attr + " without a value";
            ++k;
            while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k])))
                ++k;
            if (k >= text.size() || (text[k] != '"' && text[k] != '\'')) return "unquoted attribute " + attr;
            // The value runs to the next quote of the same kind, so the other kind may appear
            // inside it.
            const char quote = text[k++];
            const auto end = text.find(quote, k);
            if (end == std::string::npos) return "unterminated value of " + attr;
            const auto value = text.substr(k, end - k);
            if (value.find('<') != std::string::npos) return "'<' inside the value of " + attr;
            // emplace leaves an existing key alone and returns false, which is how a repeated
            // attribute is noticed.
            if (!el.attributes.emplace(attr, value).second) return "attribute " + attr + " given twice";
            k = end + 1;
        }
        if (open.empty() && sawRoot) return "a second root element";
        sawRoot = true;
        // The name must be copied here, before the element is moved into the list on the next
        // line. A self-closing element is not pushed, so a lone <svg/> is a complete document.
        if (!selfClosing) open.push_back(el.name);
        // Elements are added at their start tag, so a parent precedes its children and the root is
        // at the front. After an error, the list keeps what was read up to then.
        elements.push_back(std::move(el));
        i = k;
    }
    if (!open.empty()) return "<" + open.back() + "> is never closed";
    if (!sawRoot) return "no root element";
    return "";
}

// The limit of five characters keeps std::stoi in range. "24" passes, while "0", "-5", "24px" and
// "1.5" fail.
bool positiveInteger(const std::string& s) {
    if (s.empty() || s.size() > 5) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return std::stoi(s) > 0;
}

// Splits on whitespace only. "0 0 24 24" gives four numbers, but "0,0,24,24" is one token of which
// std::stod reads just the first 0, so the result is empty.
std::vector<double> numbers(const std::string& s) {
    std::vector<double> out;
    std::string token;
    std::istringstream in(s);
    while (in >> token) {
        try {
            std::size_t used = 0;
            out.push_back(std::stod(token, &used));
            // One bad token discards the whole list, so a caller that checks the size also catches
            // malformed numbers.
            if (used != token.size()) return {};
        } catch (...) {
            return {};
        }
    }
    return out;
}

std::vector<fs::path> svgFiles() {
    std::vector<fs::path> files;
    if (!fs::is_directory(kSprites)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(kSprites))
        if (entry.is_regular_file() && entry.path().extension() == ".svg") files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting makes failures appear in the same order on
    // each run.
    std::sort(files.begin(), files.end());
    return files;
}

/// "Avtar/Ellipse 23" for <sprites>/Avtar/Ellipse 23.svg
std::string resourcePath(const fs::path& file) {
    // generic_string() uses forward slashes on every platform, so the result can be compared with
    // README entries and sprite names.
    auto rel = fs::relative(file, kSprites);
    rel.replace_extension();
    return rel.generic_string();
}

} // namespace

TEST(Assets, XmlReaderRejectsBrokenDocuments) {
    std::vector<Element> els;
    EXPECT_EQ(parseXml(R"(<svg a="1"><g><rect/></g></svg>)", els), "");
    // svg, g and rect: closing tags add no element.
    EXPECT_EQ(els.size(), 3u);
    for (const char* broken : {R"(<svg><g></svg>)", R"(<svg a=1/>)", R"(<svg a="1)", R"(<svg/><svg/>)",
                               R"(<svg a="1" a="2"/>)", R"(<svg><g></g>)"}) {
        // parseXml appends to the list it is given, so it has to be emptied between documents.
        els.clear();
        EXPECT_NE(parseXml(broken, els), "") << broken;
    }
}

TEST(Assets, SpritesFolderHoldsTheArt) {
    EXPECT_GE(svgFiles().size(), 100u) << "no authored art under " << kSprites;
}

TEST(Assets, EverySvgIsDrawableByTheWindow) {
    // Elements and attributes the window's SVG renderer does not draw (or would draw wrongly).
    const std::set<std::string> unsupported{"text",     "tspan",         "filter",  "mask",
                                            "clipPath", "image",         "use",     "symbol",
                                            "style",    "foreignObject", "pattern", "marker"};
    // Tested on gradients and their stops only, so a circle may keep plain numbers in cx and r. On
    // a gradient even a bare "0" fails: it must be "0%".
    const std::set<std::string> gradientGeometry{"x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy"};
    for (const auto& file : svgFiles()) {
        // Adds the file name to each failure below. A failed ASSERT ends the whole test, so the
        // files after it are not looked at in that run.
        SCOPED_TRACE(file.string());
        const auto text = readFile(file);
        std::vector<Element> els;
        const auto error = parseXml(text, els);
        ASSERT_EQ(error, "");
        ASSERT_FALSE(els.empty());
        const auto& root = els.front();
        EXPECT_EQ(root.name, "svg");
        EXPECT_EQ(root.attributes.count("xmlns") ? root.attributes.at("xmlns") : "",
                  "http://www.w3.org/2000/svg");
        ASSERT_TRUE(root.attributes.count("width") && root.attributes.count("height"));
        EXPECT_TRUE(positiveInteger(root.attributes.at("width"))) << root.attributes.at("width");
        EXPECT_TRUE(positiveInteger(root.attributes.at("height"))) << root.attributes.at("height");
        ASSERT_TRUE(root.attributes.count("viewBox"));
        const auto box = numbers(root.attributes.at("viewBox"));
        ASSERT_EQ(box.size(), 4u) << root.attributes.at("viewBox");
        EXPECT_GT(box[2], 0);
        EXPECT_GT(box[3], 0);

        // All ids are gathered before any reference is checked, so an element may refer to a
        // gradient that is defined later in the file.
        std::set<std::string> ids;
        for (const auto& el : els)
            if (el.attributes.count("id")) {
                EXPECT_TRUE(ids.insert(el.attributes.at("id")).second) << "duplicate id";
            }
        for (const auto& el : els) {
            EXPECT_FALSE(unsupported.count(el.name)) << "<" << el.name << "> is not drawn by the window";
            EXPECT_FALSE(el.attributes.count("style")) << "style attribute on <" << el.name << ">";
            EXPECT_FALSE(el.attributes.count("class")) << "class attribute on <" << el.name << ">";
            for (const auto& [attr, value] : el.attributes) {
                // Every url(#id) names a gradient defined in this file.
                for (auto at = value.find("url(#"); at != std::string::npos;
                     at = value.find("url(#", at + 1)) {
                    const auto end = value.find(')', at);
                    ASSERT_NE(end, std::string::npos) << value;
                    // The id starts after the five characters of url(#. In "url(#sky)" the bracket
                    // is at 8, so 8 - 0 - 5 = 3 characters are taken: sky.
                    const auto id = value.substr(at + 5, end - at - 5);
                    EXPECT_TRUE(ids.count(id)) << "url(#" << id << ") in <" << el.name << "> names nothing";
                }
            }
            // The renderer reads a bare gradient coordinate as pixels, so they are percentages.
            if (el.name == "linearGradient" || el.name == "radialGradient" || el.name == "stop") {
                for (const auto& [attr, value] : el.attributes) {
                    if (gradientGeometry.count(attr) || attr == "offset") {
                        EXPECT_TRUE(!value.empty() && value.back() == '%')
                            << el.name << " " << attr << "=\"" << value << "\"";
                    }
                }
            }
        }
    }
}

TEST(Assets, ReadmeListsEverySpriteAndNothingElse) {
    const auto readme = readFile(kSprites / "README.md");
    ASSERT_FALSE(readme.empty());
    std::set<std::string> listed;
    std::istringstream in(readme);
    std::string line;
    while (std::getline(in, line)) {
        // Only lines that begin with a bar, a space and a backtick count as entries; headings and
        // prose are passed over. That prefix is three characters long, so the name starts at index
        // 3 and ends before the next backtick.
        if (line.rfind("| `", 0) != 0) continue;
        const auto end = line.find('`', 3);
        ASSERT_NE(end, std::string::npos) << line;
        listed.insert(line.substr(3, end - 3));
    }
    std::set<std::string> present;
    for (const auto& file : svgFiles())
        present.insert(resourcePath(file));
    // The two sets are compared in both directions with EXPECT, so one run reports every missing
    // and every stale entry.
    for (const auto& name : present)
        EXPECT_TRUE(listed.count(name)) << name << " is not listed in the README";
    for (const auto& name : listed)
        EXPECT_TRUE(present.count(name)) << name << " is listed but has no file";
}

TEST(Assets, SpritesTheScreensNameResolve) {
    // Resources gets the assets folder, not the sprites folder, and the names carry no extension.
    Resources resources(kAssets);
    std::vector<std::string> names{"Avtar/default-user", "Avtar/Ellipse 23", "Avtar/play-with-friend",
                                   "Board/board",        "Dice/roll",        "Ui/ring",
                                   "Ui/progress-frame",  "Ui/progress-fill", "Ui/logo",
                                   "Ui/splash",          "Ui/panel",         "Ui/coin"};
    for (int face = 1; face <= 6; ++face)
        names.push_back("Dice/" + std::to_string(face));
    for (const char* colour : {"red", "green", "yellow", "blue"}) {
        names.push_back(std::string("Pins/") + colour);
        names.push_back(std::string("Pins/") + colour + "-selected");
        names.push_back(std::string("Board/box-") + colour);
        names.push_back(std::string("Board/yard-") + colour);
        names.push_back(std::string("Players/") + colour);
    }
    names.push_back("Pins/ring");
    for (const auto& name : names) {
        const auto sprite = resources.sprite(name);
        // Must be an ASSERT, since the lines below dereference the sprite.
        ASSERT_TRUE(sprite) << name;
        EXPECT_EQ(sprite->name, name);
        // ".svg" is added to the last part of the name, so this also fails if the name resolves to
        // a file of another type.
        EXPECT_EQ(fs::path(sprite->file).filename().string(), fs::path(name).filename().string() + ".svg");
        EXPECT_TRUE(fs::is_regular_file(sprite->file)) << sprite->file;
    }
    // Avatars and emoji come as sets.
    int avatars = 0, emoji = 0;
    for (const auto& file : svgFiles()) {
        const auto path = resourcePath(file);
        if (path.rfind("Avtar/", 0) == 0) ++avatars;
        if (path.rfind("Emoji/", 0) == 0) ++emoji;
    }
    // These are lower limits, so new avatars and emoji can be added without changing the test.
    EXPECT_GE(avatars, 12 + 3);
    EXPECT_GE(emoji, 12);
}

TEST(Assets, BoardLayoutHasEveryAnchor) {
    const auto layout = readFile(kSprites / "Board" / "layout.json");
    ASSERT_FALSE(layout.empty());
    const auto at = layout.find("\"squares\"");
    ASSERT_NE(at, std::string::npos);
    // The squares array: 76 pairs [x, y] inside the board's 1080 pixels.
    const auto open = layout.find('[', at);
    ASSERT_NE(open, std::string::npos);
    // The array is scanned by bracket depth: 1 is the outer list, 2 is inside a pair. Text at
    // depth 1, such as the commas between pairs, is ignored.
    int depth = 0, pairs = 0;
    std::size_t k = open;
    std::string pair;
    for (; k < layout.size(); ++k) {
        const char c = layout[k];
        if (c == '[') {
            ++depth;
            if (depth == 2) pair.clear();
            continue;
        }
        if (c == ']') {
            if (depth == 2) {
                // numbers() does not split on commas, so they become spaces first: "540, 100" is
                // then read as 540 and 100.
                for (auto& ch : pair)
                    if (ch == ',') ch = ' ';
                const auto xy = numbers(pair);
                ASSERT_EQ(xy.size(), 2u) << pair;
                // Both ends are excluded, so a coordinate of exactly 0 or 1080 fails.
                EXPECT_GT(xy[0], 0);
                EXPECT_LT(xy[0], 1080);
                EXPECT_GT(xy[1], 0);
                EXPECT_LT(xy[1], 1080);
                ++pairs;
            }
            // Stops at the bracket that closes the outer list, so arrays later in the file don't
            // add to the count.
            if (--depth == 0) break;
            continue;
        }
        if (depth == 2) pair += c;
    }
    EXPECT_EQ(pairs, 76);
}
