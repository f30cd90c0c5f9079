#pragma once

#include <QString>

#include <array>

// Where a tab stands in a named list of tabs (a pack of the welcome window): the list's name and
// the tab's place in it, from 0.
struct TabPlace {
    const char* list = nullptr;
    int place = 0;
};

// Everything the application knows of one tab of the open notch, in one place: what the tab bar,
// the content host, the command bar, `brask _render-tab`, the welcome window's packs and its
// demonstration read. Texts are literals: a record lives as long as the process.
struct TabRecord {
    const char* key = nullptr; // the persisted form (in `hiddenTabs` and `tabOrder`)
    const char* title = nullptr;
    const char* symbol = nullptr;
    const char* view = nullptr; // the file of the Halvane module that shows it
    // The stores its view reads beyond the notch's own, by singleton name.
    std::array<const char*, 4> stores{};
    const char* words = ""; // more words the command bar finds it by
    // The packs that bring it, each with the tab's place among the pack's tabs.
    std::array<TabPlace, 4> packs{};
    int welcomePlace = -1; // its place in the welcome page's open notch; -1: not shown there
    // Whether `brask _render-tab` draws it, and the time the render lets it settle. The render makes
    // the stores above fresh; each store's own record (the store table, src/App/AppStores.cpp)
    // says how it gets ready to be drawn.
    bool renders = false;
    int settleMs = 2500;
};
