#pragma once

#include "Actions/FileAction.h"
#include "Command/CommandItem.h"

#include "Widgets/ClipItem.h"
#include "Widgets/LaterItem.h"
#include "Widgets/RemindersStore.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class ClipboardStore;
class CommandHost;
class LaterStore;
class NotchModel;

// Every candidate entry of the command bar, in catalogue order: the built-in tabs, the custom
// widgets, the file commands and the fixed actions, the agent sessions, the gallery widgets, then
// (only while something is typed) clips, Later items and reminders. Built from the live stores
// on every refresh; only a `ContentMemo` handed in keeps anything between builds.
namespace CommandCatalog {

// The clip, Later and reminder entries of the last build, each beside the record it was made
// from, so that a keystroke makes anew only the entries whose record differs (or whose clip's
// age reads differently) and copies the rest. An entry is reused only for an equal record of the
// same stores, so it acts exactly as a fresh one would. A reminder's time is written in the
// locale and time zone of its first build: clear the memo when the bar closes.
class ContentMemo {
public:
    void clear();

    template <typename Record>
    struct Kept {
        Record record;
        CommandItem item;
        QString age; // a clip's age as its subtitle shows it
        bool taken = false;
    };
    template <typename Record>
    struct Kind {
        std::vector<Kept<Record>> kept;
        QPointer<QObject> store;
        QPointer<NotchModel> model;
    };

    Kind<ClipItem> clips;
    Kind<LaterItem> later;
    Kind<RemindersStore::Item> reminders;
};

// The kinds of file a file command takes.
enum class FileType { Image,
                      Pdf,
                      Movie,
                      Audio };

struct FileCommand {
    FileAction::Action action;
    QString title;
    QString keywords;
    QList<FileType> types;
};

const QList<FileCommand>& fileCommands();
// The extra search words of a built-in tab, by its key; empty for a tab without any.
QString tabKeywords(const QString& key);

QList<CommandItem> catalog(CommandHost* host, bool includeContent, ContentMemo* memo = nullptr);
// The file commands' entries, then the fixed actions'.
QList<CommandItem> actions(CommandHost& host);

// The command's input files: the selected files of its types when the file actions offer the
// command for them, else the files the user picks in the dialog (the notch collapses first).
// `run` gets a non-empty list, or isn't called when the user declines.
void withFiles(CommandHost& host, const FileCommand& command, const std::function<void(const QStringList&)>& run);
// Whether a file is of one of the types (by its name's extension; folders never are).
bool isOfType(const QString& path, const QList<FileType>& types);
// The dialog's glob patterns for the types.
QStringList namePatterns(const QList<FileType>& types);

// A standard named colour ("teal", "gray") as the notch draws it; white for an unknown name.
QColor tint(const QString& name);

} // namespace CommandCatalog
