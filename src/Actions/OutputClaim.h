#pragma once

#include "Support/Failure.h"

#include <QString>

// An output being made. Its final name was chosen free by FileOps::output or claimNamed, which
// claimed the hidden working file (or folder) beside it; the operation writes to `path()`, and
// only `keep()` gives the result its final name, so a kill or a crash mid-way never leaves a
// half-made file under a name that looks finished. Unless kept, the working file goes with the
// claim: a failure or a cancel takes away only what this operation made.
class OutputClaim final {
public:
    explicit OutputClaim(QString finalPath);
    ~OutputClaim();
    OutputClaim(const OutputClaim&) = delete;
    OutputClaim& operator=(const OutputClaim&) = delete;

    // Where the operation writes: the hidden working file.
    const QString& path() const { return working_; }
    // The name the result gets.
    const QString& finalPath() const { return final_; }
    // Gives the finished result its name (never replacing a file that took that name meanwhile:
    // the next free one then) and returns it.
    Result<QString> keep();
    // A failure of the writer, which names the working file, told with the final name.
    std::unexpected<Failure> failed(const Failure& failure) const;

private:
    QString final_;
    QString working_;
    bool kept_ = false;
};
