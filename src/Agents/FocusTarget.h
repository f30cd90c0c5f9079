#pragma once

#include <QString>

#include <optional>
#include <variant>

// How to select an agent's pane in a terminal multiplexer that can be driven from its
// command line. Filled in by the process scan, carried by a session, run by the focus code.
struct FocusTarget {
    struct Cmux {
        QString cli;
        QString workspace;
        std::optional<QString> surface;
        std::optional<QString> tty;
        bool operator==(const Cmux&) const = default;
    };
    struct Orca {
        QString cli;
        QString terminal;
        bool operator==(const Orca&) const = default;
    };

    std::variant<Cmux, Orca> pane;

    bool operator==(const FocusTarget&) const = default;
};
