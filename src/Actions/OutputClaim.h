#pragma once

#include <QFile>
#include <QString>

// A claimed output file that is removed again unless the operation keeps it: a failure takes
// away only what this operation created.
class OutputClaim final {
public:
    explicit OutputClaim(QString path)
        : path_(std::move(path))
    {
    }
    ~OutputClaim()
    {
        if (!kept_)
            QFile::remove(path_);
    }
    OutputClaim(const OutputClaim&) = delete;
    OutputClaim& operator=(const OutputClaim&) = delete;

    const QString& path() const { return path_; }
    QString keep()
    {
        kept_ = true;
        return path_;
    }

private:
    QString path_;
    bool kept_ = false;
};
