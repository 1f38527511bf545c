/*
 * Words the refusals of a command line in two places. InRange and OneOf build validators that give
 * their message while the parser runs; RefusalWords works afterwards, on the error the parser
 * threw, and chooses by its type. For arguments nobody took, it collects the known option names
 * and looks for the nearest one to suggest.
 */
#include "cli/refusal_words.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace {

// Fifteen significant digits hide binary rounding, and %g drops trailing zeros: 2.0 reads "2" and
// 0.1 reads "0.1".
std::string Plain(double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", number);
    return text;
}

// "a, b or c"
std::string Listed(const std::vector<std::string>& items) {
    // The first item is tested before the last, so a single item gets no "or" in front; two give
    // "a or b".
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " or " : ", ") + items[i];
    return text;
}

// Counts the single-letter insertions, deletions and replacements between two texts, keeping one
// row of the table. Before pass i, row[j] is the distance from the first i - 1 letters of a to the
// first j of b. "--sise" against "--size" gives 1.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The old value is saved before it is overwritten, because the next column needs it as
            // its diagonal.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Every option's long name, of the program and of its commands.
std::vector<std::string> OptionNames(const CLI::App& root) {
    std::vector<std::string> names;
    const auto add = [&names](const CLI::App& app) {
        for (const CLI::Option* option : app.get_options())
            for (const std::string& name : option->get_lnames())
                names.push_back("--" + name);
    };
    // The filter that accepts everything matters below: without one, CLI11 returns only the
    // commands that were parsed.
    add(root);
    for (const CLI::App* command : root.get_subcommands([](const CLI::App*) { return true; }))
        add(*command);
    // unique removes only neighbours that are equal, so a name shared by several commands must be
    // sorted together first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::string CommandNames(const CLI::App& root) {
    std::vector<std::string> names;
    for (const CLI::App* command : root.get_subcommands([](const CLI::App*) { return true; }))
        names.push_back(command->get_name());
    return Listed(names);
}

// The arguments nobody took, an unknown option with the value after it said once.
std::string ExtrasWords(const CLI::App& root) {
    const std::vector<std::string> names = OptionNames(root);
    std::string text;
    bool afterUnknownOption = false;
    // Passing true also gathers what the commands left over, not just the program itself.
    for (const std::string& extra : root.remaining(true)) {
        std::string line;
        if (extra.rfind("--", 0) == 0) {
            // The value is cut off before the search: "--siez=5" is compared as "--siez".
            const std::string given = extra.substr(0, extra.find('='));
            const std::string nearest = NearestOption(given, names);
            line = given + " is no option of varnel-cli" +
                   (nearest.empty() ? std::string(": --help lists them")
                                    : "; did you mean " + nearest + "?");
            // With "=" the value is already part of this argument, so the next one is reported in
            // its own right.
            afterUnknownOption = extra.find('=') == std::string::npos;
        } else if (afterUnknownOption) {
            // One value is passed over per unknown option; a second one in a row is reported.
            afterUnknownOption = false;
            continue;
        } else {
            line = extra + " is not expected here: a command is " + CommandNames(root) +
                   ", and every value follows its option";
        }
        text += (text.empty() ? "" : "\n") + line;
    }
    return text;
}

} // namespace

// A name that starts with the given text is returned at once, even when an earlier one was few
// letters away. A bare "--" begins every long option and is therefore kept out of that test. Among
// equal distances the first name in the list stays.
std::string NearestOption(const std::string& given, const std::vector<std::string>& names) {
    std::string nearest;
    // One more than the largest distance accepted: 2 for texts of up to 11 characters, 3 from 12
    // on, as 12 / 4 is 3.
    std::size_t best = std::max<std::size_t>(2, given.size() / 4) + 1;
    for (const std::string& name : names) {
        // --size for --size-mb: a beginning is the nearest there is.
        if (given.size() > 2 && name.rfind(given, 0) == 0) return name;
        const std::size_t distance = EditDistance(given, name);
        if (distance < best) {
            best = distance;
            nearest = name;
        }
    }
    return nearest;
}

std::string RefusalWords(const CLI::App& root, const CLI::Error& error) {
    std::string words = error.what();
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        const std::string extras = ExtrasWords(root);
        if (!extras.empty()) words = extras;
    } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        // The name is read from the parser's text up to its colon, and the case is told by phrases
        // in it. Where neither phrase occurs, the parser's text stays as it is.
        const std::string name = words.substr(0, words.find(':'));
        if (words.find("At Most") != std::string::npos)
            words = name + " is given more than once: give it once";
        else if (words.find("missing") != std::string::npos)
            words = name + " needs a value after it";
    }
    return words + "\nRun with --help for more information.\n";
}

// Both limits are accepted. Text left after the number, as in "12x", is refused, and so is nan,
// which fails both comparisons.
CLI::Validator InRange(double min, double max) {
    return CLI::Validator(
        [min, max](const std::string& text) -> std::string {
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            if (end != text.c_str() && *end == '\0' && value >= min && value <= max) return {};
            return text + " is out of range: give " + Plain(min) + " to " + Plain(max);
        },
        "NUMBER");
}

// The lambda holds its own copies of the keys and the word, since the validator outlives this
// call. The match is exact, letter case included.
CLI::Validator OneOf(const std::vector<std::string>& keys, const std::string& what) {
    return CLI::Validator(
        [keys, what](const std::string& text) -> std::string {
            if (std::find(keys.begin(), keys.end(), text) != keys.end()) return {};
            return text + " is no " + what + ": give " + Listed(keys);
        },
        Listed(keys));
}
