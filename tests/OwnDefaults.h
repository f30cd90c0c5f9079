#pragma once

#include "Support/Defaults.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// Settings of a test's own, in a file of its own: what the code under test is handed in place of
// the process's settings. `reset()` (a test's init()) starts the next case from an empty file.
class OwnDefaults {
public:
    OwnDefaults() { reset(); }

    void reset()
    {
        m_defaults.reset();
        QFile::remove(m_path);
        m_defaults = std::make_unique<Defaults>(m_path);
    }

    Defaults& operator*() const { return *m_defaults; }
    Defaults* operator->() const { return m_defaults.get(); }

private:
    QTemporaryDir m_dir;
    QString m_path = m_dir.filePath(QStringLiteral("settings.json"));
    std::unique_ptr<Defaults> m_defaults;
};
