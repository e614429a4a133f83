// docs/menu-script.md, the guide to --menu-script: each item its table shows is one
// the parser takes, together they reach every operation the script has, and
// --help names each of them.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "port/src/app/command_line.h"
#include "port/src/menu/menu_script.h"
#include "port/src/settings/settings.h"
#include "tests/support/run_program.h"

namespace {

// The items in the first column of the guide's table of operations.
std::vector<std::string> shown_items() {
    std::vector<std::string> items;
    std::istringstream lines(test_support::read_text_file(std::string(TALVOR_SOURCE_DIR) + "/docs/menu-script.md"));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| `", 0) != 0) continue;
        const size_t end = line.find('`', 3);
        if (end != std::string::npos) items.push_back(line.substr(3, end - 3));
    }
    return items;
}

// The names the guide offers in its row of this item (`Return`, `rightshoulder`), in
// backticks: items of their own (`key=Down:down`), options and quoted lines left out.
std::vector<std::string> names_offered(const std::string& item) {
    std::vector<std::string> names;
    std::istringstream lines(test_support::read_text_file(std::string(TALVOR_SOURCE_DIR) + "/docs/menu-script.md"));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| `" + item + "`", 0) != 0) continue;
        const std::string shown = line.substr(line.find('|', 3));
        for (size_t at = shown.find('`'); at != std::string::npos; at = shown.find('`', at + 1)) {
            const size_t end = shown.find('`', at + 1);
            if (end == std::string::npos) break;
            const std::string name = shown.substr(at + 1, end - at - 1);
            if (name.find_first_of("=<") == std::string::npos && name[0] != '-' && name[0] != '[') names.push_back(name);
            at = end;
        }
    }
    return names;
}

// A tester types the key, button and page names the guide offers: each is one the
// script takes.
TEST(MenuScriptGuide, EveryKeyButtonAndPageNameItOffersIsTaken) {
    settings_clear();
    port_register_settings();
    const struct {
        const char* row;
        const char* item_before;  // the item a name completes: "0:key=" + "PageDown"
    } rows[] = {
        {"10:key=Down", "0:key="},
        {"10:vpad=down:rightshoulder", "0:vpad=down:"},
        {"10:tab=controls", "0:tab="},
        {"10:debugmenu=open", "0:debugmenu="},
    };
    for (const auto& row : rows) {
        const std::vector<std::string> names = names_offered(row.row);
        EXPECT_FALSE(names.empty()) << row.row;
        for (const std::string& name : names) {
            const std::string item = row.item_before + name;
            char message[256] = {};
            EXPECT_EQ(menu_script_parse(item.c_str(), message, sizeof message), 0) << item << ": " << message;
        }
    }
    menu_script_parse(nullptr, nullptr, 0);
    settings_clear();
}

TEST(MenuScriptGuide, ShowsEveryOperationWithAnItemTheParserTakes) {
    settings_clear();
    port_register_settings();
    const std::vector<std::string> items = shown_items();
    ASSERT_FALSE(items.empty());
    std::set<int32_t> ops;
    std::set<std::string> names;
    for (const std::string& item : items) {
        SCOPED_TRACE(item);
        char message[256] = {};
        ASSERT_EQ(menu_script_parse(item.c_str(), message, sizeof message), 0) << message;
        for (const MenuScriptItem& queued : menu_script_items()) ops.insert(static_cast<int32_t>(queued.op));
        const size_t colon = item.find(':');
        names.insert(item.substr(colon + 1, item.find('=') == std::string::npos ? std::string::npos
                                                                                 : item.find('=') - colon - 1));
    }
    for (int32_t op = 0; op <= static_cast<int32_t>(MenuScriptOp::Mouse); ++op)
        EXPECT_EQ(ops.count(op), 1u) << "operation " << op << " has no item in the guide";
    // --help names each operation after --menu-script.
    const std::string usage = port_usage_text();
    const size_t from = usage.find("--menu-script <s>");
    ASSERT_NE(from, std::string::npos);
    const std::string listed = usage.substr(from, usage.find("--shot-dir", from) - from);
    for (const std::string& name : names) {
        const bool has = listed.find(" " + name + " ") != std::string::npos ||
                         listed.find(" " + name + "= ") != std::string::npos ||
                         listed.find(" " + name + "\n") != std::string::npos ||
                         listed.find(" " + name + "=\n") != std::string::npos;
        EXPECT_TRUE(has) << name << " is not named in --help:\n" << listed;
    }
    menu_script_parse(nullptr, nullptr, 0);
    settings_clear();
}

}  // namespace
