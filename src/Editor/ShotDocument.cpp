/*
 * Holds one screenshot edit and derives from it the canvas size and the pictures that painting
 * needs. The setters store a value, emit its signal and restart a timer through `changed`, so a
 * burst of edits ends in one call of `recordIfChanged`. Crop and mark points are fractions, so a
 * new crop has to remap the marks. The cropped, blurred and pixelated pictures are made on demand
 * in a cache tied to the crop. `release` and `reopen` drop the picture's pixels and read them
 * back, using a file stamp to tell whether the file is still the same.
 */
#include "Editor/ShotDocument.h"

#include "Actions/FileOps.h"
#include "Editor/ImageFilters.h"
#include "Platform/Screen/ShownImage.h"
#include "Support/Defaults.h"
#include "Support/Log.h"

#include <QFile>
#include <QImageReader>

#include <cmath>
#include <sys/stat.h>

namespace {

// Crops are fractions of the picture, so the unit square means uncropped.
const QRectF wholeCrop(0, 0, 1, 1);

// Rounds halves away from zero, as the Fit size asks.
double roundHalfAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

} // namespace

ShotDocument::ShotDocument(Defaults& defaults, const Options& options, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_options(options)
{
    // The style loads before the recorder exists, so applying it records no step.
    loadStyle();
    // Taken after the style has loaded, so the baseline already holds it.
    m_lastState = state();
    if (m_options.recordAndSave) {
        m_recorder = new QTimer(this);
        // Starting a running timer begins its wait again. With a delay of 300 ms, changes at 0,
        // 200 and 400 ms give one timeout, at 700 ms.
        m_recorder->setSingleShot(true);
        m_recorder->setInterval(m_options.recordDelayMs);
        connect(m_recorder, &QTimer::timeout, this, &ShotDocument::recordIfChanged);
    }
}

ShotDocument::~ShotDocument() = default;

// An equal value ends here, with no signal and no timer restart. Otherwise the member is stored
// before the signal goes out, so a handler that reads the property sees the new value.
template <typename T, typename Signal>
void ShotDocument::assign(T& member, const T& value, Signal signal)
{
    if (member == value)
        return;
    member = value;
    emit(this->*signal)();
    changed();
}

void ShotDocument::changed()
{
    // Without `recordAndSave` there is no timer, and changes only emit their signals.
    if (m_recorder)
        m_recorder->start();
}

void ShotDocument::setCrop(const QRectF& crop)
{
    if (m_crop == crop)
        return;
    m_crop = crop;
    // Everything in the cache was made from the old crop, so it is let go before handlers hear of
    // the new one.
    m_cache.reset();
    emit cropChanged();
    emit canvasSizeChanged();
    changed();
}

void ShotDocument::setAnnotations(const QList<Annotation>& v) { assign(m_annotations, v, &ShotDocument::annotationsChanged); }
void ShotDocument::setTexts(const QList<Shot::TextLayer>& v) { assign(m_texts, v, &ShotDocument::textsChanged); }
void ShotDocument::setPreset(const QString& v)
{
    assign(m_preset, v, &ShotDocument::presetChanged);
    // `canvasSize` is computed rather than stored, so each setter that feeds it sends this signal
    // itself. `assign` doesn't report whether anything changed, so it goes out for an equal value
    // too.
    emit canvasSizeChanged();
}
void ShotDocument::setCustomSize(const QSizeF& v)
{
    assign(m_customSize, v, &ShotDocument::customSizeChanged);
    emit canvasSizeChanged();
}
void ShotDocument::setBackground(const Shot::Background& v) { assign(m_background, v, &ShotDocument::backgroundChanged); }
void ShotDocument::setPadding(double v)
{
    assign(m_padding, v, &ShotDocument::paddingChanged);
    emit canvasSizeChanged();
}
void ShotDocument::setRadius(double v) { assign(m_radius, v, &ShotDocument::radiusChanged); }
void ShotDocument::setShadow(double v) { assign(m_shadow, v, &ShotDocument::shadowChanged); }
void ShotDocument::setWindowFrame(bool v)
{
    assign(m_windowFrame, v, &ShotDocument::windowFrameChanged);
    emit canvasSizeChanged();
}
void ShotDocument::setScale(double v)
{
    assign(m_scale, v, &ShotDocument::scaleChanged);
    emit canvasSizeChanged();
}
void ShotDocument::setTilt(double v) { assign(m_tilt, v, &ShotDocument::tiltChanged); }
void ShotDocument::setPlacement(Shot::Placement v) { assign(m_placement, v, &ShotDocument::placementChanged); }
void ShotDocument::setTool(Shot::Tool v) { assign(m_tool, v, &ShotDocument::toolChanged); }
void ShotDocument::setColor(const QColor& v) { assign(m_color, v, &ShotDocument::colorChanged); }
void ShotDocument::setStrokeWidth(double v) { assign(m_strokeWidth, v, &ShotDocument::strokeWidthChanged); }
void ShotDocument::setSelection(const QUuid& v) { assign(m_selection, v, &ShotDocument::selectionChanged); }
void ShotDocument::setDraft(const std::optional<Annotation>& v) { assign(m_draft, v, &ShotDocument::draftChanged); }
void ShotDocument::setSelectedText(const QUuid& v) { assign(m_selectedText, v, &ShotDocument::selectedTextChanged); }
void ShotDocument::setFormat(Shot::Format v) { assign(m_format, v, &ShotDocument::formatChanged); }
void ShotDocument::setExportScale(double v) { assign(m_exportScale, v, &ShotDocument::exportScaleChanged); }

// ---- Sizes

QSizeF ShotDocument::pixelSize() const
{
    // A picture let go while the editor is closed keeps its size.
    const QSize full = m_parked ? *m_parked : m_image.size();
    // Without a picture the canvas still gets a usable size.
    if (full.isEmpty())
        return QSizeF(1600, 1000);
    return QSizeF(m_crop.width() * full.width(), m_crop.height() * full.height());
}

QSizeF ShotDocument::canvasSize() const
{
    if (m_preset == QLatin1String("custom"))
        return QSizeF(std::max(m_customSize.width(), 200.0), std::max(m_customSize.height(), 200.0));
    // A preset without a fixed size, or an id not in the list, falls through to a canvas computed
    // from the picture.
    for (const Shot::Preset& p : Shot::presets())
        if (p.id == m_preset && p.size)
            return *p.size;
    QSizeF px = pixelSize();
    const double longer = std::max(px.width(), px.height());
    if (longer > 3200)
        px *= 3200 / longer;
    const double sw = px.width() * m_scale, sh = px.height() * m_scale;
    // Solved so that the margin is `m_padding` of the padded shorter side, not of the shot. For
    // 1000 × 800, scale 1, padding 0.09 and no frame: 800 × 0.09 ÷ 0.82 = 87.8, giving a canvas of
    // 1176 × 976. The lower bound keeps the divisor positive when padding reaches one half.
    const double margin = std::min(sw, sh) * m_padding / std::max(1 - 2 * m_padding, 0.0001);
    const double bar = m_windowFrame ? 0.035 * sw : 0;
    // Dividing by the scale restores the shot's full pixels, so a smaller scale reduces only the
    // margin's share of the canvas.
    return QSizeF(roundHalfAway(2 * margin + sw / m_scale), roundHalfAway(2 * margin + (sh + bar) / m_scale));
}

int ShotDocument::nextStep() const
{
    int highest = 0;
    bool any = false;
    for (const Annotation& a : m_annotations)
        if (a.kind == Shot::Tool::step) {
            // The first step's number is taken as it is, so numbers below zero count too. Steps 1,
            // 2 and 4 give 5: gaps are not filled.
            highest = any ? std::max(highest, a.number) : a.number;
            any = true;
        }
    return any ? highest + 1 : 1;
}

std::optional<Annotation> ShotDocument::selected() const
{
    if (m_selection.isNull())
        return std::nullopt;
    for (const Annotation& a : m_annotations)
        if (a.id == m_selection)
            return a;
    return std::nullopt;
}

// ---- Editing

void ShotDocument::load(const QImage& image, const QUrl& url)
{
    m_restoring = true;
    m_image = image;
    // Cleared before any signal, since `pixelSize` prefers the parked size and would answer for
    // the earlier picture.
    m_parked.reset();
    m_stamp = stamp(url);
    emit imageChanged();
    if (m_sourceUrl != url) {
        m_sourceUrl = url;
        emit sourceUrlChanged();
    }
    setCrop(wholeCrop);
    // `setCrop` returns early when the crop was already whole, and the cache is checked by crop
    // alone, so the earlier picture's cache has to be dropped here.
    m_cache.reset();
    setAnnotations({});
    setTexts({});
    setSelection({});
    setSelectedText({});
    // Sent here as well because an unchanged crop sends nothing, though the new picture may have
    // another size.
    emit canvasSizeChanged();
    changed();
    // The new picture without marks becomes the baseline, and both stacks start empty, so undo
    // can't bring back marks made on another picture.
    m_lastState = state();
    setStacks({}, {});
    setRestoring();
}

// ---- While the editor is closed

std::optional<ShotDocument::FileStamp> ShotDocument::stamp(const QUrl& url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    struct stat info { };
    if (::stat(QFile::encodeName(url.toLocalFile()).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // Device and inode reveal a file replaced by another of equal size; size and time reveal one
    // rewritten in place. The time is in nanoseconds: 1.5 s becomes 1,500,000,000.
    return FileStamp{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                     qint64(info.st_mtim.tv_sec) * 1'000'000'000 + qint64(info.st_mtim.tv_nsec)};
}

void ShotDocument::release()
{
    // A change still waiting for its quiet moment is recorded, which saves the style it chose.
    if (recordPending()) {
        m_recorder->stop();
        recordIfChanged();
    }
    m_cache.reset();
    for (CanvasKeep& keep : m_keep)
        keep = {};
    // Cleared directly, because `setDraft` would go through `changed` and start the recorder
    // again.
    if (m_draft) {
        m_draft.reset();
        emit draftChanged();
    }
    m_lastState = state();
    setStacks({}, {});
    // Only a picture its file still holds unchanged is let go: one saved over, or read from
    // no file, stays in memory as the editor left it.
    if (m_image.isNull() || !m_stamp || stamp(m_sourceUrl) != m_stamp)
        return;
    // Set before the picture goes and the signal is sent, so handlers asking for sizes still get
    // the real ones.
    m_parked = m_image.size();
    m_image = QImage();
    emit imageChanged();
}

void ShotDocument::reopen()
{
    if (!m_parked)
        return;
    const QSize size = *m_parked;
    m_parked.reset();
    const std::optional<FileStamp> before = stamp(m_sourceUrl);
    Result<QImage> image = before ? FileOps::loadImage(m_sourceUrl.toLocalFile()) : fail({});
    // The stamp is compared before and after reading, so a file replaced during the read is not
    // taken for the old picture.
    if (image && before == m_stamp && stamp(m_sourceUrl) == m_stamp && image->size() == size) {
        m_image = std::move(*image);
        emit imageChanged();
        return;
    }
    // The file changed or went while the editor was closed: the marks were made for another
    // picture.
    Log::line(QStringLiteral("the editor's picture changed on disk while the editor was closed; it opens as it is now"));
    if (image)
        load(*image, m_sourceUrl);
    else
        load(QImage(), {});
}

void ShotDocument::addText()
{
    Shot::TextLayer layer;
    layer.text = QStringLiteral("Your headline");
    // Headlines step down the canvas: 0.08, 0.16, 0.24 and so on, held at 0.92 from the twelfth.
    layer.y = m_texts.isEmpty() ? 0.08 : std::min(double(m_texts.size()) * 0.08 + 0.08, 0.92);
    QList<Shot::TextLayer> texts = m_texts;
    texts << layer;
    setTexts(texts);
    setSelectedText(layer.id);
}

void ShotDocument::deleteSelection()
{
    // A selected mark goes first; a selected headline is deleted only when no mark is selected.
    if (!m_selection.isNull()) {
        QList<Annotation> kept = m_annotations;
        kept.removeIf([&](const Annotation& a) { return a.id == m_selection; });
        setAnnotations(kept);
        setSelection({});
    } else if (!m_selectedText.isNull()) {
        QList<Shot::TextLayer> kept = m_texts;
        kept.removeIf([&](const Shot::TextLayer& t) { return t.id == m_selectedText; });
        setTexts(kept);
        setSelectedText({});
    }
}

// `r` is in fractions of the picture as now cropped, not of the whole one. Marks are remapped to
// stay on the same pixels, including those that fall outside the new crop.
void ShotDocument::applyCrop(const QRectF& r)
{
    const QRectF f = r.normalized().intersected(wholeCrop);
    // Written as a negation so that a NaN side is refused as well.
    if (!(f.width() > 0.02 && f.height() > 0.02))
        return;
    QList<Annotation> mapped = m_annotations;
    for (Annotation& a : mapped) {
        for (QPointF& p : a.points)
            p = QPointF((p.x() - f.x()) / f.width(), (p.y() - f.y()) / f.height());
        // Both lengths scale with the width alone: at half the width, 6 becomes 12. `resetCrop`
        // multiplies them back.
        a.width /= f.width();
        a.fontSize /= f.width();
    }
    setAnnotations(mapped);
    const QRectF c = m_crop;
    // Places the new crop inside the current one. With x 0.5, width 0.5 now and `r` at x 0.2,
    // width 0.5, the result is x 0.6, width 0.25. A mark at 0.45 moves to 0.5, which is 0.725 of
    // the whole picture both before and after.
    setCrop(QRectF(c.x() + f.x() * c.width(), c.y() + f.y() * c.height(), f.width() * c.width(), f.height() * c.height()));
    setTool(Shot::Tool::select);
}

// The inverse of `applyCrop`: points go back to fractions of the whole picture, so marks outside
// the crop return to their places.
void ShotDocument::resetCrop()
{
    const QRectF c = m_crop;
    QList<Annotation> mapped = m_annotations;
    for (Annotation& a : mapped) {
        for (QPointF& p : a.points)
            p = QPointF(c.x() + p.x() * c.width(), c.y() + p.y() * c.height());
        a.width *= c.width();
        a.fontSize *= c.width();
    }
    setAnnotations(mapped);
    setCrop(wholeCrop);
}

// The numbers repeat the members' initial values in the header and have to change together with
// them. The custom size is left alone.
void ShotDocument::resetStyle()
{
    setPreset(QStringLiteral("auto"));
    setBackground(Shot::Background::makeGradient(0));
    setPadding(0.09);
    setRadius(22);
    setShadow(0.6);
    setWindowFrame(false);
    setScale(1.0);
    setTilt(0);
    setPlacement(Shot::Placement::center);
}

void ShotDocument::chooseBackgroundImage()
{
    if (!m_options.chooser)
        return;
    const std::optional<QString> path = m_options.chooser->openImage();
    if (!path)
        return;
    QImageReader reader(*path);
    // Applies the orientation stored in the file, so a rotated photo appears upright.
    reader.setAutoTransform(true);
    QImage picture = ShownImage::eightBit(reader.read()); // drawn under every frame
    if (picture.isNull())
        return;
    setBackground(Shot::Background::makeImage(std::make_shared<const QImage>(std::move(picture))));
}

// ---- Cropped picture and cache

QImage ShotDocument::croppedImage() const
{
    if (m_image.isNull())
        return {};
    if (m_crop == wholeCrop)
        return m_image;
    const double w = m_image.width(), h = m_image.height();
    // Partly covered pixels are kept. At 101 pixels wide, a crop from 0.25 to 0.75 spans 25.25 to
    // 75.75 and takes pixels 25 to 75; the − 1 is there because QRect's corner points are
    // inclusive.
    const QRectF exact(m_crop.x() * w, m_crop.y() * h, m_crop.width() * w, m_crop.height() * h);
    // Integral outward, to whole pixels.
    const QRect cut = QRect(QPoint(int(std::floor(exact.left())), int(std::floor(exact.top()))),
                            QPoint(int(std::ceil(exact.right())) - 1, int(std::ceil(exact.bottom())) - 1))
                          .intersected(m_image.rect());
    if (cut.isEmpty())
        return m_image;
    return m_image.copy(cut);
}

void ShotDocument::ensureCache()
{
    // Only the crop is compared, so code that replaces the picture must reset the cache itself.
    if (m_cache && m_cache->crop == m_crop)
        return;
    m_cache = Cache{m_crop, croppedImage(), {}, {}, {}, {}, {}, {}};
}

// The reference points into the cache and lasts only until that is reset or rebuilt.
const QImage& ShotDocument::display()
{
    ensureCache();
    return m_cache->display;
}

namespace {

// Both sides must be smaller: 800 × 500 against 1000 × 500 doesn't count, and the full-size
// picture is used.
bool smaller(QSize pixels, QSize full) { return !pixels.isEmpty() && pixels.width() < full.width() && pixels.height() < full.height(); }

} // namespace

QImage ShotDocument::displayAt(QSize pixels)
{
    ensureCache();
    const QImage& full = m_cache->display;
    if (full.isNull() || !smaller(pixels, full.size()))
        return full;
    if (m_cache->reduced.size() != pixels)
        m_cache->reduced = full.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return m_cache->reduced;
}

// The blur at `pixels`, scaled from the one made at its working size.
QImage ShotDocument::softAt(QSize pixels)
{
    // Reads the cache without filling it, so callers run `ensureCache` first.
    if (m_cache->soft.isNull())
        m_cache->soft = ImageFilters::blurredReduced(m_cache->display);
    return m_cache->soft.size() == pixels ? m_cache->soft
                                          : m_cache->soft.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Both filters are made for a smaller size straight from what they start with, never through a
// full-size copy: a reduced display is all most paints and exports need.
QImage ShotDocument::blurredAt(QSize pixels)
{
    ensureCache();
    if (m_cache->display.isNull() || !smaller(pixels, m_cache->display.size()))
        return blurredImage();
    if (m_cache->reducedBlur.size() != pixels)
        m_cache->reducedBlur = softAt(pixels);
    return m_cache->reducedBlur;
}

QImage ShotDocument::pixelatedAt(QSize pixels)
{
    ensureCache();
    if (m_cache->display.isNull() || !smaller(pixels, m_cache->display.size()))
        return pixelatedImage();
    if (m_cache->reducedPixel.size() != pixels)
        m_cache->reducedPixel = ImageFilters::pixelated(m_cache->display, pixels);
    return m_cache->reducedPixel;
}

QImage ShotDocument::blurredImage()
{
    ensureCache();
    if (m_cache->blur.isNull())
        m_cache->blur = softAt(m_cache->display.size());
    return m_cache->blur;
}

QImage ShotDocument::pixelatedImage()
{
    ensureCache();
    // A null picture marks one not made yet; a new crop empties the cache and so brings it back to
    // that.
    if (m_cache->pixel.isNull())
        m_cache->pixel = ImageFilters::pixelated(m_cache->display);
    return m_cache->pixel;
}
