/*
 * Builds the list of commands a user can search, each entry carrying its texts and the closure
 * that runs it. catalog gathers the entries source by source from the host's stores: tabs,
 * widgets, actions, agent sessions and gallery, then on request clips, saved items and reminders.
 * These last three go through content, which can reuse entries from a ContentMemo between builds.
 * Closures hold stores and models through QPointer and test them when run, but hold the host as a
 * plain pointer, so the host must outlive the entries. File commands pass through withFiles, which
 * settles on the files before anything starts.
 */
#include "Command/CommandCatalog.h"

#include "Actions/FileActions.h"
#include "Agents/AgentStore.h"
#include "Command/CommandHost.h"
#include "Command/CommandRanking.h"
#include "Custom/CustomWidget.h"
#include "Custom/CustomWidgetStore.h"
#include "Custom/Gallery.h"
#include "Custom/WidgetBuilder.h"
#include "Notch/AppActions.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchTab.h"
#include "Notch/NotchTabKind.h"
#include "Support/Fmt.h"
#include "Widgets/ClipboardStore.h"
#include "Widgets/LaterStore.h"
#include "Widgets/RemindersStore.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QPointer>
#include <QUrl>

#include <algorithm>

namespace CommandCatalog {

namespace {

using Group = CommandItem::Group;
using A = AppActions::AppAction;

const QString kDot = QStringLiteral(" \u00B7 ");

// Upper bounds on the rows taken from the front of each store's list. Together they allow 40 + 60
// + 60 = 160 content rows, which is the difference between the two sizes reserved in catalog.
constexpr int kClips = 40;
constexpr int kLaterItems = 60;
constexpr int kReminders = 60;
constexpr int kClipTitle = 80;

// The braces fill CommandItem by position, so this order must match its fields. titleAsWritten is
// not among them; callers that need it set it on the result.
CommandItem entry(QString id, Group group, QString title, QString subtitle, QString symbol, QColor tint,
                  QString keywords, QString hint, CommandAction perform)
{
    return {std::move(id), group, std::move(title), std::move(subtitle), std::move(symbol), tint,
            std::move(keywords), std::move(hint), std::move(perform)};
}

// Selecting a tab that is already current changes nothing.
void showTab(NotchModel* model, const NotchTab& tab)
{
    // Entries call this with a QPointer, which turns null once the model is destroyed. Choosing an
    // old entry then does nothing.
    if (!model)
        return;
    // A hidden tab is listed as well, so choosing it has to bring it back before it is selected.
    // For a visible tab the hidden state is left untouched.
    if (model->hiddenTabs().contains(tab.key()))
        model->setHidden(tab, false);
    model->select(tab);
}

void tabs(CommandHost& host, QList<CommandItem>& out)
{
    NotchModel* model = host.model();
    const auto hidden = model ? model->hiddenTabs() : QSet<QString>();
    for (const NotchTab& tab : NotchTab::builtIns()) {
        QPointer<NotchModel> m(model);
        out << entry(QStringLiteral("tab:") + tab.key(), Group::Tab, tab.title(),
                     hidden.contains(tab.key()) ? QStringLiteral("Hidden tab") : QStringLiteral("Tab"), tab.symbol(),
                     Qt::white, tabKeywords(tab.key()), QStringLiteral("Go"), [m, tab] { showTab(m, tab); });
    }
}

void widgets(CommandHost& host, QList<CommandItem>& out)
{
    CustomWidgetStore* store = host.custom();
    if (!store)
        return;
    // The closures keep this guarded model and a tab made from the widget's id, not the widget
    // pointer, so they don't depend on the widget object still existing when they run.
    QPointer<NotchModel> m(host.model());
    for (const CustomWidget* w : store->widgets()) {
        const NotchTab tab = NotchTab::custom(w->id());
        out << entry(QStringLiteral("widget:") + w->id(), Group::Widget, w->title(), QStringLiteral("Widget"),
                     w->icon().isEmpty() ? QStringLiteral("puzzlepiece.extension") : w->icon(), tint("purple"),
                     QStringLiteral("widget ") + w->id(), QStringLiteral("Go"), [m, tab] { showTab(m, tab); });
    }
}

struct AgentLook {
    QString symbol;
    QString name;
};

AgentLook agentLook(AgentKind kind)
{
    switch (kind) {
    case AgentKind::claude: return {QStringLiteral("sparkle"), QStringLiteral("Claude Code")};
    case AgentKind::codex: return {QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("Codex")};
    case AgentKind::opencode: return {QStringLiteral("chevron.right.square"), QStringLiteral("OpenCode")};
    case AgentKind::cursor: return {QStringLiteral("cursorarrow.rays"), QStringLiteral("Cursor")};
    case AgentKind::other: break;
    }
    // Reached for AgentKind::other and for a value outside the listed ones. Leaving out a default
    // label lets the compiler warn when a new kind has no case.
    return {QStringLiteral("cpu"), QStringLiteral("Agent")};
}

// Gives the state's wording and the name of a colour, which agents resolves with tint(). A name
// missing from that table would show as white.
std::pair<QString, QString> stateLook(AgentState state)
{
    switch (state) {
    case AgentState::needsApproval: return {QStringLiteral("Needs approval"), QStringLiteral("orange")};
    case AgentState::waitingInput: return {QStringLiteral("Waiting for you"), QStringLiteral("yellow")};
    case AgentState::done: return {QStringLiteral("Your turn"), QStringLiteral("green")};
    case AgentState::working: return {QStringLiteral("Working"), QStringLiteral("blue")};
    case AgentState::idle: break;
    }
    return {QStringLiteral("Idle"), QStringLiteral("gray")};
}

void agents(CommandHost& host, QList<CommandItem>& out)
{
    AgentStore* store = host.agents();
    if (!store)
        return;
    CommandHost* h = &host;
    QPointer<AgentStore> s(store);
    // Each closure takes its own copy of the session, because the reference is only good while
    // this loop runs and the store's list may change before the entry is chosen.
    for (const AgentSession& session : store->sessions()) {
        const AgentLook look = agentLook(session.kind);
        const auto [stateText, stateTint] = stateLook(session.state);
        QString subtitle = look.name + kDot + stateText;
        if (session.hostName && !session.hostName->isEmpty())
            subtitle += kDot + session.hostText();
        // A session's own title is prose; without one the row is named by the project's folder.
        const bool titled = session.title && !session.title->isEmpty();
        CommandItem item = entry(QStringLiteral("agent:") + session.id, Group::Agent, titled ? *session.title : session.projectName(), subtitle, look.symbol,
                                 tint(stateTint), QStringLiteral("agent session ") + session.project() + u' ' + look.name,
                                 QStringLiteral("Jump"), [h, s, session] {
                                     // The host collapses before the jump, and does so even when
                                     // the store is already gone.
                                     h->collapse();
                                     if (s)
                                         s->jump(session);
                                 });
        item.titleAsWritten = !titled;
        out << std::move(item);
    }
}

void gallery(CommandHost& host, QList<CommandItem>& out)
{
    CommandHost* h = &host;
    // An entry takes only its texts and colour from the gallery widget. Its closure captures the
    // builder and the host, so every gallery row opens the gallery as a whole rather than one
    // widget's page.
    QPointer<WidgetBuilder> builder(host.builder());
    for (const GalleryWidget& g : Gallery::all())
        out << entry(QStringLiteral("gallery:") + g.id, Group::Gallery, QStringLiteral("Add ") + g.title + QStringLiteral(" widget"),
                     g.blurb, g.symbol, QColor(g.tint), QStringLiteral("gallery widget add ") + g.category,
                     QStringLiteral("Add"), [h, builder] {
                         if (builder)
                             builder->openGallery();
                         h->expand(true);
                     });
}

QString clipTitle(const QString& text)
{
    // The catalogue is built on every keystroke and a clip can be long, so the title is cut from
    // the start of the clip only. Where no character spans more than one unit the cut is plain;
    // else no break between characters depends on what follows them, so a cut found well inside
    // a window of the start is the cut of the whole clip.
    const auto oneLine = [](QStringView part) { return part.toString().replace(u'\n', u' '); };
    // Working on a view avoids copying a long clip; only the part handed to oneLine is copied.
    // Replacing a newline by a space keeps the length, so positions counted before and after the
    // replacement agree.
    const QStringView trimmed = QStringView(text).trimmed();
    // Looks at 81 units to cut at 80: the one after the cut is included because it could belong to
    // the same character as the last one kept.
    if (CommandRanking::isSimple(trimmed.first(std::min<qsizetype>(trimmed.size(), kClipTitle + 1))))
        return oneLine(trimmed.first(std::min<qsizetype>(trimmed.size(), kClipTitle)));
    // 640 units for 80 characters. Eighty characters of two units each take 160, so their cut lies
    // well inside the window and is accepted. If the title fills the whole window, the cut may be
    // an effect of the window's end, and the full clip is used instead.
    constexpr qsizetype window = 8 * kClipTitle;
    if (trimmed.size() > window) {
        QString title = Fmt::prefix(oneLine(trimmed.first(window)), kClipTitle);
        if (title.size() < window)
            return title;
    }
    return Fmt::prefix(oneLine(trimmed), kClipTitle);
}

// Appends an entry for each of the first `limit` records, taking the memo's entry for an equal
// record of the same stores and making the others with `make`; `touch` brings a reused entry's
// clock-bound texts up to date.
template <typename Record, typename Make, typename Touch>
void content(ContentMemo::Kind<Record>* memo, QObject* store, NotchModel* model, const QList<Record>& records,
             qsizetype limit, Make make, Touch touch, QList<CommandItem>& out)
{
    using Kept = ContentMemo::Kept<Record>;
    const qsizetype n = std::min(records.size(), limit);
    // Without a memo there is nothing to reuse or keep, so each entry is made anew and only its
    // item is used.
    if (!memo) {
        for (qsizetype i = 0; i < n; ++i)
            out << make(records.at(i)).item;
        return;
    }
    // Kept entries hold closures bound to the store and model they were made with. If either
    // differs, reusing them would act on the old objects even where the records are equal, so all
    // are dropped.
    if (memo->store != store || memo->model != model) {
        memo->kept.clear();
        memo->store = store;
        memo->model = model;
    }
    std::vector<Kept>& before = memo->kept;
    std::vector<Kept> kept;
    kept.reserve(size_t(n));
    // Records mostly stay where they were; one that moved is found by its id.
    QHash<decltype(Record::id), size_t> moved;
    // Example: before holds A, B and the records are now N, A, B. N differs from A at index 0 and
    // its id is unknown, so it is made. A differs from B at index 1 but is found by id at 0, and B
    // is found at 1. Only one entry is built.
    for (qsizetype i = 0; i < n; ++i) {
        const Record& record = records.at(i);
        Kept* reused = nullptr;
        // An equal id is not enough for reuse. The whole record must compare equal, so an edited
        // record gets a new entry with fresh texts and a closure that holds the new data.
        if (size_t(i) < before.size() && !before[size_t(i)].taken && before[size_t(i)].record == record) {
            reused = &before[size_t(i)];
        } else if (!before.empty()) {
            // The index is built only when a record first misses its old position, so an unchanged
            // list never pays for it. It runs from the back because insert overwrites: with one id
            // at positions 1 and 4, position 1 remains. Entries moved out earlier may be indexed
            // too, and the taken test rejects them before their records are compared.
            if (moved.isEmpty())
                for (size_t k = before.size(); k-- > 0;)
                    moved.insert(before[k].record.id, k);
            const auto at = moved.constFind(record.id);
            if (at != moved.cend() && !before[*at].taken && before[*at].record == record)
                reused = &before[*at];
        }
        if (reused) {
            // Only the contents move; the old slot stays where it is, so the positions stored in
            // the index remain right. Marking the slot taken stops a duplicate record from picking
            // up the emptied entry. The flag on the new entry is cleared so that the next build
            // can reuse it.
            kept.push_back(std::move(*reused));
            reused->taken = true;
            kept.back().taken = false;
            touch(kept.back());
        } else {
            kept.push_back(make(record));
        }
        // The output gets a copy, since the memo keeps its own entry for the next build.
        out << kept.back().item;
    }
    // Entries nobody claimed are destroyed here, so the memo never holds more than `limit` entries
    // of a kind.
    before = std::move(kept);
}

void clips(CommandHost& host, QList<CommandItem>& out, ContentMemo* memo)
{
    ClipboardStore* store = host.clipboard();
    if (!store)
        return;
    QPointer<ClipboardStore> s(store);
    QPointer<NotchModel> m(host.model());
    // One reading of the clock serves all rows, so the ages in one list are measured from the same
    // moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto subtitle = [](const QString& age) { return QStringLiteral("Clipboard") + kDot + age; };
    // Keeps the age text beside the item so that touch can later tell whether it is out of date.
    // The closure owns a copy of the clip and can still copy it after the store's list has
    // changed; the confirmation flash is skipped if the model is gone.
    const auto make = [&](const ClipItem& clip) {
        QString age = Fmt::ago(clip.date, now);
        CommandItem item = entry(QStringLiteral("clip:") + clip.id.toString(QUuid::WithoutBraces), Group::Clip,
                                 clipTitle(clip.text), subtitle(age), QStringLiteral("doc.on.clipboard"), Qt::white,
                                 {}, QStringLiteral("Copy"), [s, m, clip] {
                                     if (s)
                                         s->copy(clip);
                                     if (m)
                                         m->flash(QStringLiteral("doc.on.clipboard"), QStringLiteral("Copied"), {}, 1.5);
                                 });
        // A link or code reads as written, as the clipboard's own rows show it.
        const ClipItem::Kind kind = clip.kind();
        item.titleAsWritten = kind == ClipItem::Kind::Link || kind == ClipItem::Kind::Code;
        return ContentMemo::Kept<ClipItem>{clip, std::move(item), std::move(age)};
    };
    const auto touch = [&](ContentMemo::Kept<ClipItem>& kept) {
        // A reused entry has an equal record, so the age is its only text that can have gone
        // stale. The subtitle is rebuilt only when the wording of the age differs, not each time
        // the clock moves.
        QString age = Fmt::ago(kept.record.date, now);
        if (age == kept.age)
            return;
        kept.item.subtitle = subtitle(age);
        kept.age = std::move(age);
    };
    // The model is passed along because the copy closure captures it; a different model therefore
    // has to invalidate the kept clips.
    content(memo ? &memo->clips : nullptr, store, host.model(), store->items(), kClips, make, touch, out);
}

QString laterPlace(const LaterItem& item)
{
    const QUrl url(item.url.value_or(QString()));
    // The host is shown only when the item has a URL that parses and names one. In the remaining
    // cases the place reads "note".
    const bool hasHost = item.url && url.isValid() && !url.host().isEmpty();
    return QStringLiteral("Later") + kDot + (hasHost ? url.host() : QStringLiteral("note"));
}

void laterItems(CommandHost& host, QList<CommandItem>& out, ContentMemo* memo)
{
    LaterStore* store = host.later();
    if (!store)
        return;
    QPointer<LaterStore> s(store);
    // Whether the item has a URL is settled here once, and the icon, the hint and the closure all
    // follow it, so a row that says "Open" opens and one that says "Copy" copies.
    const auto make = [&](const LaterItem& item) {
        const bool link = item.url.has_value();
        CommandItem made = entry(QStringLiteral("later:") + item.id.toString(QUuid::WithoutBraces), Group::Later,
                                 item.title, laterPlace(item), link ? QStringLiteral("link") : QStringLiteral("note.text"),
                                 tint("orange"), item.tags.join(u' '), link ? QStringLiteral("Open") : QStringLiteral("Copy"),
                                 [s, item, link] {
                                     if (!s)
                                         return;
                                     // Opening goes through the store, which opens web and mail links only.
                                     if (link)
                                         s->open(item);
                                     else
                                         s->copy(item);
                                 });
        return ContentMemo::Kept<LaterItem>{item, std::move(made), {}};
    };
    // No model is passed since these closures use only the store, so a change of model need not
    // drop them. The touch step is empty because none of the texts depends on the current time.
    content(
        memo ? &memo->later : nullptr, store, nullptr, store->items(), kLaterItems, make,
        [](ContentMemo::Kept<LaterItem>&) {}, out);
}

void reminders(CommandHost& host, QList<CommandItem>& out, ContentMemo* memo)
{
    RemindersStore* store = host.reminders();
    if (!store)
        return;
    QPointer<NotchModel> m(host.model());
    const auto make = [&](const RemindersStore::Item& r) {
        QString subtitle = QStringLiteral("Reminder") + kDot + r.list;
        // A due date without a time of day adds nothing to the subtitle; showing its clock part
        // would suggest an hour that was never set.
        if (r.due && r.hasTime)
            subtitle += kDot + QLocale().toString(r.due->toLocalTime().time(), QLocale::ShortFormat);
        // Choosing a reminder only shows the Reminders tab. The closure holds the model and no
        // reminder, so nothing in the reminder itself changes.
        CommandItem item = entry(QStringLiteral("reminder:") + r.id, Group::Reminder, r.title, subtitle,
                                 QStringLiteral("checklist"), r.color, {}, QStringLiteral("Show"),
                                 [m] { showTab(m, NotchTab(NotchTab::Kind::Reminders)); });
        return ContentMemo::Kept<RemindersStore::Item>{r, std::move(item), {}};
    };
    content(
        memo ? &memo->reminders : nullptr, store, host.model(), store->items(), kReminders, make,
        [](ContentMemo::Kept<RemindersStore::Item>&) {}, out);
}

// The texts are literals, so that building the list allocates none of them.
struct Fixed {
    QString id;
    QString title;
    QString symbol;
    // A colour name, turned into a colour by tint() when actions() makes the entry.
    QString tint;
    QString keywords;
    std::function<void()> perform;
};

// Built anew on each call because the focus row's title depends on whether the timer is running at
// that moment. The ids stay the same between builds, so a row can be recognised even when its
// title changes.
QList<Fixed> fixedActions(CommandHost& host)
{
    CommandHost* h = &host;
    QPointer<AppActions> actions(host.actions());
    QPointer<NotchModel> m(host.model());
    QPointer<WidgetBuilder> builder(host.builder());
    // Wraps an action in a closure that does nothing once the AppActions object is gone.
    const auto dispatch = [actions](A action) {
        return [actions, action] {
            if (actions)
                actions->perform(action);
        };
    };
    // For actions whose result appears in a tab: the action is performed first and the tab shown
    // after it. The two are guarded separately, so the tab is still shown when the AppActions
    // object is gone.
    const auto thenTab = [actions, m](A action, NotchTab::Kind kind) {
        return [actions, m, action, kind] {
            if (actions)
                actions->perform(action);
            showTab(m, NotchTab(kind));
        };
    };
    return {
        {QStringLiteral("action:capture"), QStringLiteral("Capture screenshot"), QStringLiteral("camera.viewfinder"), QStringLiteral("blue"), QStringLiteral("screen region grab"), dispatch(A::Capture)},
        {QStringLiteral("action:editor"), QStringLiteral("Open screenshot editor"), QStringLiteral("wand.and.stars"), QStringLiteral("blue"), QStringLiteral("beautify annotate"), dispatch(A::ScreenshotEditor)},
        {QStringLiteral("action:color"), QStringLiteral("Pick a colour from the screen"), QStringLiteral("eyedropper.halffull"), QStringLiteral("pink"), QStringLiteral("color picker hex eyedropper"),
         dispatch(A::PickColor)},
        {QStringLiteral("action:grabtext"), QStringLiteral("Grab text from the screen"), QStringLiteral("text.viewfinder"), QStringLiteral("yellow"), QStringLiteral("ocr copy text region"), dispatch(A::GrabText)},
        {QStringLiteral("action:scanqr"), QStringLiteral("Scan a QR code on screen"), QStringLiteral("qrcode.viewfinder"), QStringLiteral("teal"), QStringLiteral("qr read"), dispatch(A::ScanQR)},
        {QStringLiteral("action:makeqr"), QStringLiteral("Make a QR code from clipboard"), QStringLiteral("qrcode"), QStringLiteral("blue"), QStringLiteral("qr generate"), thenTab(A::MakeQR, NotchTab::Kind::Tools)},
        {QStringLiteral("action:focus"), host.focusRunning() ? QStringLiteral("Pause focus timer") : QStringLiteral("Start focus timer"), QStringLiteral("timer"), QStringLiteral("orange"),
         QStringLiteral("pomodoro focus timer start stop"), thenTab(A::ToggleFocus, NotchTab::Kind::Focus)},
        {QStringLiteral("action:gallery"), QStringLiteral("Add a widget"), QStringLiteral("square.grid.2x2"), QStringLiteral("purple"), QStringLiteral("gallery widget weather stocks"),
         [h, builder] {
             if (builder)
                 builder->openGallery();
             h->expand(true);
         }},
        {QStringLiteral("action:newwidget"), QStringLiteral("Build a widget with AI"), QStringLiteral("sparkles"), QStringLiteral("purple"), QStringLiteral("new widget agent studio"), dispatch(A::NewWidget)},
        {QStringLiteral("action:settings"), QStringLiteral("Settings"), QStringLiteral("gearshape"), QStringLiteral("gray"), QStringLiteral("preferences options"), dispatch(A::Settings)},
        {QStringLiteral("action:updates"), QStringLiteral("Check for updates"), QStringLiteral("arrow.down.circle"), QStringLiteral("blue"), QStringLiteral("update upgrade version package"),
         dispatch(A::CheckForUpdates)},
        {QStringLiteral("action:feedback"), QStringLiteral("Send feedback"), QStringLiteral("bubble.left.and.text.bubble.right"), QStringLiteral("green"), QStringLiteral("feedback idea suggest"),
         dispatch(A::SendFeedback)},
        {QStringLiteral("action:bug"), QStringLiteral("Report a bug"), QStringLiteral("ladybug"), QStringLiteral("red"), QStringLiteral("bug issue problem crash broken"), dispatch(A::ReportBug)},
    };
}

QString mimePrefix(FileType type)
{
    switch (type) {
    case FileType::Image: return QStringLiteral("image/");
    case FileType::Pdf: return QStringLiteral("application/pdf");
    case FileType::Movie: return QStringLiteral("video/");
    case FileType::Audio: return QStringLiteral("audio/");
    }
    return {};
}

bool mimeIsOfType(const QMimeType& mime, FileType type)
{
    // PDF is matched by a full type name and not by a prefix like the others. inherits accepts
    // that type itself and those derived from it.
    if (type == FileType::Pdf)
        return mime.inherits(mimePrefix(type));
    const QString prefix = mimePrefix(type);
    if (mime.name().startsWith(prefix))
        return true;
    // Some types carry another family's name but descend from one of the wanted family, so the
    // parents are searched as well. A type named "application/…" with an "image/…" ancestor counts
    // as an image.
    const QStringList parents = mime.allAncestors();
    return std::any_of(parents.begin(), parents.end(), [&](const QString& p) { return p.startsWith(prefix); });
}

} // namespace

const QList<FileCommand>& fileCommands()
{
    using F = FileAction::Action;
    const QList<FileType> image{FileType::Image}, pdf{FileType::Pdf}, movie{FileType::Movie},
        audio{FileType::Audio};
    // Made once and never changed, so addresses of its rows stay valid; the closures from
    // actions() keep such pointers. A row's last value lists the file types it accepts, and more
    // than one is allowed: merging takes PDFs and images.
    static const QList<FileCommand> table{
        {F::Convert, "Convert image", "jpg png heic tiff format", image},
        {F::Compress, "Compress image", "smaller reduce size shrink", image},
        {F::Resize, "Resize image", "scale smaller width", image},
        {F::Ocr, "Copy text from image", "ocr extract read", image},
        {F::RemoveBackground, "Remove background", "cut out subject transparent", image},
        {F::MakePDF, "Make PDF from images", "combine images pdf", image},
        {F::Merge, "Merge PDFs", "combine join pdf", {FileType::Pdf, FileType::Image}},
        {F::CompressPDF, "Compress PDF", "smaller reduce pdf", pdf},
        {F::Extract, "Extract PDF pages", "split pages pdf", pdf},
        {F::Rotate, "Rotate PDF", "turn pages", pdf},
        {F::ToImages, "PDF to images", "png pages export", pdf},
        {F::PdfText, "Copy text from PDF", "extract ocr", pdf},
        {F::CompressVideo, "Compress video", "smaller reduce mp4 hevc", movie},
        {F::ToMP4, "Convert video to MP4", "mov format", movie},
        {F::Gif, "Make GIF from video", "animated gif", movie},
        {F::Trim, "Trim video", "cut clip", movie},
        {F::ExtractAudio, "Extract audio from video", "sound m4a", movie},
        {F::Mute, "Mute video", "remove sound silent", movie},
        {F::ConvertAudio, "Convert audio", "m4a wav aiff format", audio},
        {F::TrimAudio, "Trim audio", "cut clip", audio},
    };
    return table;
}

QString tabKeywords(const QString& key)
{
    // An unknown key or a tab without a record gives empty keywords rather than an error.
    const auto tab = NotchTab::fromKey(key);
    const TabRecord* record = tab ? tab->record() : nullptr;
    return record ? QString::fromUtf8(record->words) : QString();
}

QColor tint(const QString& name)
{
    // The dark-appearance system colours the notch is drawn in.
    static const QHash<QString, QColor> colours{
        {"blue", QColor(10, 132, 255)},
        {"teal", QColor(64, 200, 224)},
        {"green", QColor(48, 209, 88)},
        {"indigo", QColor(94, 92, 230)},
        {"yellow", QColor(255, 214, 10)},
        {"pink", QColor(255, 55, 95)},
        {"red", QColor(255, 69, 58)},
        {"orange", QColor(255, 159, 10)},
        {"mint", QColor(102, 212, 207)},
        {"purple", QColor(191, 90, 242)},
        {"gray", QColor(152, 152, 157)},
    };
    // A name outside the table gives white.
    return colours.value(name, Qt::white);
}

bool isOfType(const QString& path, const QList<FileType>& types)
{
    // Folders never match. The trailing slash is tested first, which settles such a path without
    // asking the file system.
    if (path.endsWith(u'/') || QFileInfo(path).isDir())
        return false;
    static const QMimeDatabase db;
    // Goes by the file name alone and does not read the contents. A name with no known extension
    // yields the default type, which the next test turns into a refusal.
    const QMimeType mime = db.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (!mime.isValid() || mime.isDefault())
        return false;
    return std::any_of(types.begin(), types.end(), [&](FileType t) { return mimeIsOfType(mime, t); });
}

QStringList namePatterns(const QList<FileType>& types)
{
    static const QMimeDatabase db;
    QStringList out;
    // Asks the same question as isOfType, but for every type the database knows, so the patterns
    // offered in the file chooser follow the same type rules.
    for (const QMimeType& mime : db.allMimeTypes())
        for (FileType t : types)
            if (mimeIsOfType(mime, t)) {
                for (const QString& glob : mime.globPatterns())
                    if (!out.contains(glob))
                        out << glob;
                // One matching type is enough to add all of this entry's patterns, so the
                // remaining types are skipped. Different MIME types can share a pattern, which is
                // why each is checked against the list before it is added.
                break;
            }
    return out;
}

void withFiles(CommandHost& host, const FileCommand& command, const std::function<void(const QStringList&)>& run)
{
    QStringList files;
    for (const QString& path : host.selectedFiles())
        if (isOfType(path, command.types))
            files << path;
    // The selection is used only if something of the right type is left and FileActions offers
    // this command for exactly those files. Files of other types are dropped silently, so a mixed
    // selection can still run.
    if (!files.isEmpty() && FileActions::actions(files).contains(command.action)) {
        run(files);
        return;
    }
    // The host is collapsed only on the path that has to ask. An empty choice ends here without
    // calling `run`, leaving the host collapsed.
    host.collapse();
    const QStringList chosen = host.chooseFiles(command.title, namePatterns(command.types));
    if (!chosen.isEmpty())
        run(chosen);
}

namespace {

// What a file command's entry shows, made once: the commands never change.
struct FileTexts {
    QString id;
    QString symbol;
    QColor tint;
    QString keywords;
};

// Holds one row per file command in the same order as fileCommands(), since actions() pairs the
// two by index. Both are fixed after first use, so the pairing can't drift.
const QList<FileTexts>& fileTexts()
{
    static const QList<FileTexts> texts = [] {
        QList<FileTexts> out;
        for (const FileCommand& command : fileCommands())
            out << FileTexts{QStringLiteral("file:") + FileAction::raw(command.action), FileAction::symbol(command.action),
                             tint(FileAction::tint(command.action)), command.keywords + QStringLiteral(" file")};
        return out;
    }();
    return texts;
}

} // namespace

QList<CommandItem> actions(CommandHost& host)
{
    QList<CommandItem> out;
    CommandHost* h = &host;
    QPointer<FileActions> fileActions(host.fileActions());
    const QList<FileCommand>& commands = fileCommands();
    for (qsizetype i = 0; i < commands.size(); ++i) {
        // Points into the static table, not at a local, so the closure may keep it after this
        // function returns.
        const FileCommand* command = &commands.at(i);
        const FileTexts& texts = fileTexts().at(i);
        // No file manager tells its selection on Linux, so every file command asks.
        out << entry(texts.id, Group::Action, command->title, QStringLiteral("Pick files"), texts.symbol, texts.tint,
                     texts.keywords, QStringLiteral("Run"), [h, fileActions, command] {
                         // The inner closure runs only once there are files. It expands the host
                         // again, undoing the collapse made for the chooser, and then starts the
                         // action if the FileActions object still exists.
                         withFiles(*h, *command, [h, fileActions, command](const QStringList& files) {
                             h->expand(std::nullopt);
                             if (fileActions)
                                 fileActions->start(command->action, files);
                         });
                     });
    }
    // Taken by non-const reference so that the closure can be moved out; the list is a temporary
    // that lives until the loop ends.
    for (Fixed& f : fixedActions(host))
        out << entry(f.id, Group::Action, f.title, {}, f.symbol, tint(f.tint), f.keywords, QStringLiteral("Run"),
                     std::move(f.perform));
    return out;
}

// Puts all three kinds back to their default state, so the next build finds nothing to reuse and
// makes its content entries anew.
void ContentMemo::clear()
{
    clips = {};
    later = {};
    reminders = {};
}

QList<CommandItem> catalog(CommandHost* host, bool includeContent, ContentMemo* memo)
{
    QList<CommandItem> out;
    if (!host)
        return out;
    // Room for a busy catalogue, so that building it moves no entry twice.
    out.reserve(includeContent ? 320 : 160);
    tabs(*host, out);
    widgets(*host, out);
    out << actions(*host);
    agents(*host, out);
    gallery(*host, out);
    // The memo matters only here. A build without content neither reads nor clears it, so entries
    // kept earlier are still there for the next build that asks for content.
    if (includeContent) {
        clips(*host, out, memo);
        laterItems(*host, out, memo);
        reminders(*host, out, memo);
    }
    return out;
}

} // namespace CommandCatalog
