#pragma once

#include "Support/Failure.h"

#include <QString>

// What the trash module (GIO, loaded on first use, see Trash.cpp) offers; Trash is the
// interface every caller uses.
class TrashEngine {
public:
    virtual ~TrashEngine() = default;
    virtual Result<void> move(const QString& path) = 0;
};
