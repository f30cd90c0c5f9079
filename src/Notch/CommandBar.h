#pragma once

#include <QString>

// What the open notch's keys need of the command bar. The command bar's store implements it; the
// notch only knows this much of it.
class CommandBar {
public:
    virtual ~CommandBar() = default;
    virtual bool isOpen() const = 0;
    virtual QString query() const = 0;
    virtual void setQuery(const QString& query) = 0;
    virtual void open(const QString& query) = 0;
    virtual void close() = 0;
};
