/*
 * Stands between the editor's controls and the shot document: it turns the document's state into
 * labels, ranges and choices, and turns the controls' input into document edits. Edits to marks
 * and headlines copy the list, change one entry and set the list again, so the document learns of
 * them through its setters. The document's change signals are passed on as signals for the values
 * derived from them. Copying, saving and exporting report back through callbacks, which show a
 * short message or emit a signal.
 */
#include "Editor/EditorControls.h"

#include "Actions/FileOps.h"
#include "Editor/ShotDocument.h"
#include "Editor/ShotShare.h"

#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace {

// The whole number a slider shows: binary noise (0.29 × 100 = 28.999…) is rounded away first,
// then the fraction is dropped toward zero.
long wholePart(double value) { return long(std::trunc(std::round(value * 1e6) / 1e6)); }

QLocale fieldLocale()
{
    QLocale locale;
    // Sides are shown without thousands separators: 1920, not 1,920.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

QString toolName(const QString& raw)
{
    for (const Shot::ToolInfo& info : Shot::tools())
        if (QLatin1String(info.raw) == raw)
            return QString::fromLatin1(info.name);
    // A name that matches no tool is shown as it is.
    return raw;
}

} // namespace

EditorControls::EditorControls(ShotDocument& doc, QObject* parent, int toastMs)
    : QObject(parent)
    , m_doc(doc)
    , m_toastMs(toastMs)
{
    // Each derived value is announced by every document signal wired to it here; the size label,
    // for instance, depends on canvas size, scale and format. A new derived value needs its own
    // connection, or its display goes stale.
    connect(&doc, &ShotDocument::canvasSizeChanged, this, &EditorControls::sizeLabelChanged);
    connect(&doc, &ShotDocument::exportScaleChanged, this, &EditorControls::sizeLabelChanged);
    connect(&doc, &ShotDocument::formatChanged, this, &EditorControls::sizeLabelChanged);
    connect(&doc, &ShotDocument::sourceUrlChanged, this, &EditorControls::titleChanged);
    connect(&doc, &ShotDocument::selectionChanged, this, &EditorControls::selectedMarkChanged);
    // The selected mark can be edited while the selection stays the same, so both signals count.
    connect(&doc, &ShotDocument::annotationsChanged, this, &EditorControls::selectedMarkChanged);
    connect(&doc, &ShotDocument::backgroundChanged, this, &EditorControls::backgroundSwatchChanged);
    connect(&doc, &ShotDocument::imageChanged, this, &EditorControls::hasImageChanged);
    connect(&doc, &ShotDocument::selectedTextChanged, this, &EditorControls::selectedHeadlineChanged);
    // The selected headline is given as an index, which can shift when the list changes.
    connect(&doc, &ShotDocument::textsChanged, this, &EditorControls::selectedHeadlineChanged);
    connect(&doc, &ShotDocument::textsChanged, this, &EditorControls::headlineWeightsChanged);
}

QList<int> EditorControls::headlineWeights() const
{
    QList<int> out;
    for (const Shot::TextLayer& t : m_doc.texts())
        out << int(t.weight);
    return out;
}

bool EditorControls::hasImage() const { return !m_doc.image().isNull(); }

QString EditorControls::markId() const
{
    const auto mark = m_doc.selected();
    // An empty id stands for no selection. Passed back to a setter it parses as a null id, which
    // editMark() ignores.
    return mark ? mark->id.toString() : QString();
}

int EditorControls::selectedHeadline() const
{
    const QList<Shot::TextLayer>& texts = m_doc.texts();
    // The document selects by id and the controls by position; -1 means that no headline has the
    // selected id.
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (texts[i].id == m_doc.selectedText())
            return int(i);
    return -1;
}

QString EditorControls::sizeLabel() const
{
    // Fractions of a pixel are cut off by the casts below: 1280 × 720 at scale 2 reads 2560 ×
    // 1440, and 1000.5 reads 1000.
    const QSizeF canvas = m_doc.canvasSize() * m_doc.exportScale();
    return QStringLiteral("%1 × %2 px · %3")
        .arg(qint64(canvas.width()))
        .arg(qint64(canvas.height()))
        .arg(m_doc.format() == Shot::Format::jpeg ? QStringLiteral("JPEG") : QStringLiteral("PNG"));
}

QString EditorControls::title() const
{
    if (m_doc.sourceUrl().isEmpty())
        return QStringLiteral("Screenshot Editor");
    // Just the last suffix is dropped, so "shot.v2.png" gives "shot.v2".
    return QFileInfo(m_doc.sourceUrl().path()).completeBaseName();
}

QList<EditorTool> EditorControls::tools()
{
    // The palette's groups begin at these tools.
    static const QList<Shot::Tool> starts{Shot::Tool::select, Shot::Tool::arrow, Shot::Tool::pen, Shot::Tool::blur,
                                          Shot::Tool::crop};
    QList<EditorTool> out;
    for (const Shot::ToolInfo& info : Shot::tools()) {
        EditorTool t;
        t.tool = info.tool;
        t.name = QString::fromLatin1(info.name);
        t.symbol = QString::fromLatin1(info.symbol);
        t.help = QStringLiteral("%1 (%2)").arg(t.name, QString(QLatin1Char(info.key)).toUpper());
        // The select tool opens the palette, so it isn't marked as the start of a new group.
        t.groupStart = starts.contains(info.tool) && info.tool != Shot::Tool::select;
        out << t;
    }
    return out;
}

QSizeF EditorControls::presetOutline(const std::optional<QSizeF>& size)
{
    // A preset without a size of its own is outlined as 16 × 11.
    const QSizeF s = size.value_or(QSizeF(16, 11));
    const double k = 22 / std::max(s.width(), s.height());
    return s * k;
}

QList<EditorPreset> EditorControls::presets()
{
    QList<EditorPreset> out;
    for (const Shot::Preset& p : Shot::presets()) {
        EditorPreset e;
        e.id = p.id;
        e.name = p.name;
        if (p.id == QLatin1String("custom"))
            e.symbol = QStringLiteral("slider.horizontal.3");
        else if (p.id == QLatin1String("auto"))
            e.symbol = QStringLiteral("arrow.up.left.and.arrow.down.right");
        e.outline = presetOutline(p.size);
        out << e;
    }
    return out;
}

// Each of these falls under a different name in widthLabel(), from Thin to Heavy, so the menu has
// no two alike.
QList<double> EditorControls::widths() { return {2, 3.5, 5, 8, 12}; }

bool EditorControls::hasSelectedMark() const { return m_doc.selected().has_value(); }

// Without a selection this is a default mark, which looks like a real one; hasSelectedMark() tells
// them apart.
Annotation EditorControls::selectedMark() const { return m_doc.selected().value_or(Annotation{}); }

QString EditorControls::selectedHeader() const
{
    const auto mark = m_doc.selected();
    if (!mark)
        return {};
    return (QStringLiteral("Selected ") + toolName(mark->kindRaw()).toLower()).toUpper();
}

namespace {

using Kind = Shot::Tool;

// This and sizedByWidth() split the kinds by which field their size lives in. A kind in neither,
// such as blur, gets no size label, and setMarkSize() leaves it unchanged.
bool sizedByFont(Kind k) { return k == Kind::text || k == Kind::step; }
bool sizedByWidth(Kind k)
{
    return k == Kind::arrow || k == Kind::line || k == Kind::rect || k == Kind::ellipse || k == Kind::pen || k == Kind::highlighter;
}

} // namespace

bool EditorControls::markHasText() const
{
    const auto mark = m_doc.selected();
    return mark && mark->kind == Kind::text;
}

bool EditorControls::markHasNumber() const
{
    const auto mark = m_doc.selected();
    return mark && mark->kind == Kind::step;
}

QString EditorControls::markToggle() const
{
    const auto mark = m_doc.selected();
    if (!mark)
        return {};
    // Both labels name the same flag of the mark, filled; an empty label means that the kind has
    // no such switch.
    if (mark->kind == Kind::rect || mark->kind == Kind::ellipse)
        return QStringLiteral("Fill");
    if (mark->kind == Kind::text)
        return QStringLiteral("Background");
    return {};
}

QString EditorControls::markSizeLabel() const
{
    const auto mark = m_doc.selected();
    if (mark && sizedByFont(mark->kind))
        return QStringLiteral("Size");
    if (mark && sizedByWidth(mark->kind))
        return QStringLiteral("Width");
    return {};
}

// The range follows the label: 12 to 90 for font sizes, 1 to 16 for widths. Without a label the
// width range is returned.
double EditorControls::markSizeFrom() const { return markSizeLabel() == QLatin1String("Size") ? 12 : 1; }

double EditorControls::markSizeTo() const { return markSizeLabel() == QLatin1String("Size") ? 90 : 16; }

double EditorControls::markSize() const
{
    const auto mark = m_doc.selected();
    if (!mark)
        return 0;
    return sizedByFont(mark->kind) ? mark->fontSize : mark->width;
}

int EditorControls::backgroundSwatch() const
{
    const Shot::Background& b = m_doc.background();
    switch (b.kind) {
    // A gradient outside 0 to 9 has no swatch to highlight.
    case Shot::Background::Kind::gradient: return b.gradient >= 0 && b.gradient < 10 ? b.gradient : noSwatch;
    case Shot::Background::Kind::blurred: return blurredSwatch;
    case Shot::Background::Kind::image: return imageSwatch;
    case Shot::Background::Kind::none: return transparentSwatch;
    case Shot::Background::Kind::solid: return noSwatch;
    }
    // Reached if the kind holds a value outside those listed.
    return noSwatch;
}

QColor EditorControls::solidColor() const
{
    const Shot::Background& b = m_doc.background();
    // Another kind of background has no colour to show, so a dark grey stands in.
    return b.kind == Shot::Background::Kind::solid ? b.color : QColor::fromRgbF(0.12f, 0.12f, 0.12f);
}

// Cut, not rounded: 0.456 shows as 45%.
QString EditorControls::percentText(double value) { return QString::number(wholePart(value * 100)) + QLatin1Char('%'); }

QString EditorControls::plainText(double value, const QString& unit) { return QString::number(wholePart(value)) + unit; }

QString EditorControls::widthLabel(double width)
{
    // Each limit belongs to the next name up, so exactly 3 is Light and exactly 10 is Heavy.
    if (width < 3)
        return QStringLiteral("Thin");
    if (width < 4)
        return QStringLiteral("Light");
    if (width < 6)
        return QStringLiteral("Medium");
    if (width < 10)
        return QStringLiteral("Bold");
    return QStringLiteral("Heavy");
}

QString EditorControls::widthEntry(double width) const
{
    // An exact comparison: the tick appears when the stroke width is the very value listed, and a
    // width in between ticks none.
    return (m_doc.strokeWidth() == width ? QStringLiteral("✓ ") : QString()) + widthLabel(width);
}

double EditorControls::previewScale(QSizeF area, QSizeF canvas)
{
    // A canvas without extent would divide by zero, so the scale stays at 1.
    if (canvas.width() <= 0 || canvas.height() <= 0)
        return 1;
    // The canvas is shrunk to fit but not enlarged, with 64 kept free across and 120 down. An area
    // of 1064 × 720 with a canvas of 2000 × 1000 gives the smaller of 0.5 and 0.6, so 0.5. An area
    // smaller than the margins gives 0, not a negative scale.
    return std::max(0.0, std::min({1.0, (area.width() - 64) / canvas.width(), (area.height() - 120) / canvas.height()}));
}

double EditorControls::previewScale(QSizeF area) const { return previewScale(area, m_doc.canvasSize()); }

// Written in the same locale that readSide() reads, so a shown value can be typed back.
QString EditorControls::sideText(double side) const { return fieldLocale().toString(side, 'g', 12); }

std::optional<double> EditorControls::readSide(const QString& text)
{
    bool ok = false;
    const double v = fieldLocale().toDouble(text.trimmed(), &ok);
    // The test is put as "not within range" so that a NaN, which fails each comparison, is refused
    // as well.
    if (!ok || !(v >= 1 && v <= maxCustomSide))
        return std::nullopt;
    return v;
}

bool EditorControls::setCustomWidth(const QString& text)
{
    auto v = readSide(text);
    // Each side may be within its own limit and the area still too large, so the product with the
    // present other side is checked too. A refused entry leaves the document unchanged and returns
    // false.
    if (v && *v * m_doc.customSize().height() > ShotDocument::maxCanvasPixels)
        v.reset();
    if (v)
        m_doc.setCustomSize(QSizeF(*v, m_doc.customSize().height()));
    return v.has_value();
}

bool EditorControls::setCustomHeight(const QString& text)
{
    auto v = readSide(text);
    // The same area limit as for the width, here against the present width.
    if (v && m_doc.customSize().width() * *v > ShotDocument::maxCanvasPixels)
        v.reset();
    if (v)
        m_doc.setCustomSize(QSizeF(m_doc.customSize().width(), *v));
    return v.has_value();
}

void EditorControls::pickTool(Shot::Tool tool) { m_doc.setTool(tool); }

template <typename Edit>
void EditorControls::editMark(const QUuid& id, Edit edit)
{
    // The card's writes name the mark it was built for, which may be gone by now.
    if (id.isNull())
        return;
    // The edit runs on a copy of the list, which is then set whole. If no mark has the id any
    // more, nothing is set.
    QList<Annotation> marks = m_doc.annotations();
    for (Annotation& a : marks) {
        if (a.id == id) {
            edit(a);
            m_doc.setAnnotations(marks);
            return;
        }
    }
}

void EditorControls::pickColor(const QColor& color)
{
    // The colour applies to marks drawn from now on and, if one is selected, to that mark as well.
    m_doc.setColor(color);
    editMark(m_doc.selection(), [&](Annotation& a) { a.color = color; });
}

void EditorControls::pickWidth(double width)
{
    m_doc.setStrokeWidth(width);
    editMark(m_doc.selection(), [&](Annotation& a) { a.width = width; });
}

void EditorControls::pickSwatch(int swatch)
{
    // The numbers match those of backgroundSwatch(): 0 to 9 are gradients and the named constants
    // the rest. A number that fits none changes nothing.
    if (swatch >= 0 && swatch < 10)
        m_doc.setBackground(Shot::Background::makeGradient(swatch));
    else if (swatch == blurredSwatch)
        m_doc.setBackground(Shot::Background::makeBlurred());
    else if (swatch == imageSwatch)
        m_doc.chooseBackgroundImage();
    else if (swatch == transparentSwatch)
        m_doc.setBackground(Shot::Background::makeNone());
}

void EditorControls::pickSolid(const QColor& color) { m_doc.setBackground(Shot::Background::makeSolid(color)); }

void EditorControls::setMarkText(const QString& id, const QString& text)
{
    editMark(QUuid::fromString(id), [&](Annotation& a) { a.text = text; });
}

void EditorControls::setMarkNumber(const QString& id, int number)
{
    // Step numbers start at 1, so 0 or -3 becomes 1.
    editMark(QUuid::fromString(id), [&](Annotation& a) { a.number = std::max(number, 1); });
}

void EditorControls::setMarkColor(const QString& id, const QColor& color)
{
    editMark(QUuid::fromString(id), [&](Annotation& a) { a.color = color; });
}

void EditorControls::setMarkFilled(const QString& id, bool filled)
{
    editMark(QUuid::fromString(id), [&](Annotation& a) { a.filled = filled; });
}

void EditorControls::setMarkSize(const QString& id, double value)
{
    // Writes the field that markSize() reads for the same kind. The two must stay in step, or the
    // control would show one value and change another.
    editMark(QUuid::fromString(id), [&](Annotation& a) {
        if (sizedByFont(a.kind))
            a.fontSize = value;
        else if (sizedByWidth(a.kind))
            a.width = value;
    });
}

template <typename Edit>
void EditorControls::editHeadline(int index, Edit edit)
{
    QList<Shot::TextLayer> texts = m_doc.texts();
    // The index comes from the controls and may be older than the list, so one that no longer fits
    // is ignored.
    if (index < 0 || index >= texts.size())
        return;
    edit(texts[index]);
    m_doc.setTexts(texts);
}

void EditorControls::addHeadline()
{
    m_doc.addText();
    // Headlines take the pointer just with the select tool, so a new one can be dragged straight
    // away.
    m_doc.setTool(Shot::Tool::select);
}

void EditorControls::selectHeadline(int index)
{
    if (index < 0 || index >= m_doc.texts().size())
        return;
    m_doc.setSelectedText(m_doc.texts()[index].id);
    // Choosing a headline lets go of the selected mark, as dragging one on the canvas does.
    m_doc.setSelection({});
}

void EditorControls::removeHeadline(int index)
{
    if (index < 0 || index >= m_doc.texts().size())
        return;
    // The id is copied out first, because the removal below goes by id and not by position.
    const QUuid id = m_doc.texts()[index].id;
    QList<Shot::TextLayer> texts = m_doc.texts();
    texts.removeIf([&](const Shot::TextLayer& t) { return t.id == id; });
    m_doc.setTexts(texts);
}

void EditorControls::setHeadlineText(int index, const QString& text)
{
    editHeadline(index, [&](Shot::TextLayer& t) { t.text = text; });
}

void EditorControls::setHeadlineSize(int index, double size)
{
    // Out-of-range sizes are pulled to the nearest limit: 10 becomes 20 and 200 becomes 160.
    editHeadline(index, [&](Shot::TextLayer& t) { t.size = std::clamp(size, 20.0, 160.0); });
}

void EditorControls::setHeadlineWeight(int index, int weight)
{
    // Checked before the cast below, which would accept a number that names no weight. Heavy is
    // taken as the highest.
    if (weight < 0 || weight > int(Shot::Weight::heavy))
        return;
    editHeadline(index, [&](Shot::TextLayer& t) { t.weight = Shot::Weight(weight); });
}

void EditorControls::setHeadlineColor(int index, const QColor& color)
{
    editHeadline(index, [&](Shot::TextLayer& t) { t.color = color; });
}

QStringList EditorControls::weightNames()
{
    QStringList out;
    for (Shot::Weight w : {Shot::Weight::regular, Shot::Weight::semibold, Shot::Weight::bold, Shot::Weight::heavy})
        out << Shot::raw(w);
    return out;
}

bool EditorControls::drop(const QList<QUrl>& urls)
{
    // Only the first file, and only as a picture: nothing dropped is opened or run.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return false;
    const QString path = urls.first().toLocalFile();
    const auto image = FileOps::loadImage(path);
    // A file that can't be read as an image leaves the present shot in place.
    if (!image)
        return false;
    m_doc.load(*image, QUrl::fromLocalFile(path));
    return true;
}

bool EditorControls::prepareDrag()
{
    // The export reports back later, when these controls may be gone. The QPointer turns null
    // then, so the callback can tell.
    QPointer<EditorControls> self(this);
    return m_doc.exportToTempInBackground([self](const ShotDocument::Written& written) {
        if (!self)
            return;
        if (!written.failure.isEmpty())
            self->flash(written.failure);
        // Sent after a failure too, with an empty string, so whoever waits for the file learns
        // that none is coming.
        emit self->dragFileReady(written.path ? QUrl::fromLocalFile(*written.path).toString() : QString());
    });
}

void EditorControls::flash(const QString& text)
{
    // Repeating the text on show changes nothing, so no signal is sent.
    if (m_toast != text) {
        m_toast = text;
        emit toastChanged();
    }
    // A newer toast isn't cut short by an older timer; the same text repeated ends with the first.
    QTimer::singleShot(m_toastMs, this, [this, text] {
        // Each call starts its own timer. If "Saved" replaces "Copied", the timer of "Copied"
        // finds another text and leaves it, and the timer of "Saved" clears it.
        if (m_toast == text) {
            m_toast.clear();
            emit toastChanged();
        }
    });
}

bool EditorControls::copy()
{
    QPointer<EditorControls> self(this);
    // The result is the document's answer to the request; the message waits for the callback and
    // appears if the copy succeeded.
    return m_doc.copyInBackground([self](bool copied) {
        if (self && copied)
            self->flash(QStringLiteral("Copied to clipboard"));
    });
}

bool EditorControls::copyForClose()
{
    QPointer<EditorControls> self(this);
    return m_doc.copyInBackground([self](bool copied) {
        // Sent after a successful copy, so a failed one gives no signal to close on.
        if (self && copied)
            emit self->copiedForClose();
    });
}

bool EditorControls::save()
{
    QPointer<EditorControls> self(this);
    return m_doc.save([self](const ShotDocument::Written& written) {
        if (!self)
            return;
        // Failure and path are looked at separately, so a result carrying both would flash both,
        // and the later text would stay.
        if (!written.failure.isEmpty())
            self->flash(written.failure);
        if (written.path)
            self->flash(QStringLiteral("Saved ") + QFileInfo(*written.path).fileName());
    });
}

bool EditorControls::share()
{
    QPointer<EditorControls> self(this);
    return m_doc.exportToTempInBackground([self](const ShotDocument::Written& written) {
        // The message needs these controls, but the sharing below doesn't: it goes ahead with the
        // written file even if they are gone.
        if (self && !written.failure.isEmpty())
            self->flash(written.failure);
        if (written.path)
            ShotShare::share(*written.path);
    });
}
