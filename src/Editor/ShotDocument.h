#pragma once

#include "Editor/Annotation.h"
#include "Editor/ShotTypes.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class Defaults;

// Where the user picks files: a background picture, a place to save an export. Null results
// mean "cancelled".
class ShotChooser {
public:
    virtual ~ShotChooser() = default;
    virtual std::optional<QString> openImage() = 0;
    virtual std::optional<QString> saveFile(const QString& folder, const QString& name, Shot::Format format) = 0;
};

// The one document of the screenshot editor: the picture, its crop, marks and headlines, the
// canvas style, the export settings, the editor's tool, colour and selection, and the undo
// history. Lives on the main thread.
class ShotDocument final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QImage image READ image NOTIFY imageChanged)
    Q_PROPERTY(QUrl sourceUrl READ sourceUrl NOTIFY sourceUrlChanged)
    Q_PROPERTY(QRectF crop READ crop WRITE setCrop NOTIFY cropChanged)
    Q_PROPERTY(QList<Annotation> annotations READ annotations WRITE setAnnotations NOTIFY annotationsChanged)
    Q_PROPERTY(QList<Shot::TextLayer> texts READ texts WRITE setTexts NOTIFY textsChanged)
    Q_PROPERTY(QString preset READ preset WRITE setPreset NOTIFY presetChanged)
    Q_PROPERTY(QSizeF customSize READ customSize WRITE setCustomSize NOTIFY customSizeChanged)
    Q_PROPERTY(Shot::Background background READ background WRITE setBackground NOTIFY backgroundChanged)
    Q_PROPERTY(double padding READ padding WRITE setPadding NOTIFY paddingChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(double shadow READ shadow WRITE setShadow NOTIFY shadowChanged)
    Q_PROPERTY(bool windowFrame READ windowFrame WRITE setWindowFrame NOTIFY windowFrameChanged)
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY scaleChanged)
    Q_PROPERTY(double tilt READ tilt WRITE setTilt NOTIFY tiltChanged)
    Q_PROPERTY(Shot::Placement placement READ placement WRITE setPlacement NOTIFY placementChanged)
    Q_PROPERTY(Shot::Tool tool READ tool WRITE setTool NOTIFY toolChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)
    Q_PROPERTY(QUuid selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(bool hasDraft READ hasDraft NOTIFY draftChanged)
    Q_PROPERTY(QUuid selectedText READ selectedText WRITE setSelectedText NOTIFY selectedTextChanged)
    Q_PROPERTY(Shot::Format format READ format WRITE setFormat NOTIFY formatChanged)
    Q_PROPERTY(double exportScale READ exportScale WRITE setExportScale NOTIFY exportScaleChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY canUndoChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY canRedoChanged)
    Q_PROPERTY(QSizeF canvasSize READ canvasSize NOTIFY canvasSizeChanged)
    Q_PROPERTY(QSizeF pixelSize READ pixelSize NOTIFY canvasSizeChanged)
    Q_PROPERTY(int nextStep READ nextStep NOTIFY annotationsChanged)

public:
    struct Options {
        // Off for a throw-away document (a render command): no undo recording, no saved style
        // written (the saved style is still read).
        bool recordAndSave = true;
        ShotChooser* chooser = nullptr; // no file panels when null
        int recordDelayMs = 300; // the quiet that ends a burst of changes
    };

    // The snapshot the undo history keeps: content and canvas style, nothing of the editor.
    struct State {
        QRectF crop;
        QList<Annotation> annotations;
        QList<Shot::TextLayer> texts;
        QString preset;
        QSizeF customSize;
        Shot::Background background;
        double padding = 0, radius = 0, shadow = 0;
        bool windowFrame = false;
        double scale = 1, tilt = 0;
        Shot::Placement placement = Shot::Placement::center;
        bool operator==(const State&) const = default;
    };

    static constexpr int undoLimit = 100;
    static constexpr int maxRenderSide = 16384;
    // A custom canvas holds at most this many pixels (10,000 × 10,000): one of 16,384 × 16,384
    // took a gigabyte and a minute to render.
    static constexpr double maxCanvasPixels = 100'000'000;
    // The ranges the inspector's sliders offer; a stored style is held to them.
    static constexpr double minPadding = 0, maxPadding = 0.25;
    static constexpr double minScale = 0.5, maxScale = 1;
    static constexpr double minRadius = 0, maxRadius = 60;
    static constexpr double minShadow = 0, maxShadow = 1;
    static constexpr double minTilt = -20, maxTilt = 20;

    // On the settings it reads and writes (the saved canvas style).
    explicit ShotDocument(Defaults& defaults)
        : ShotDocument(defaults, Options{})
    {
    }
    ShotDocument(Defaults& defaults, const Options& options, QObject* parent = nullptr);
    ~ShotDocument() override;

    const QImage& image() const { return m_image; }
    QUrl sourceUrl() const { return m_sourceUrl; }
    QRectF crop() const { return m_crop; }
    const QList<Annotation>& annotations() const { return m_annotations; }
    const QList<Shot::TextLayer>& texts() const { return m_texts; }
    QString preset() const { return m_preset; }
    QSizeF customSize() const { return m_customSize; }
    const Shot::Background& background() const { return m_background; }
    double padding() const { return m_padding; }
    double radius() const { return m_radius; }
    double shadow() const { return m_shadow; }
    bool windowFrame() const { return m_windowFrame; }
    double scale() const { return m_scale; }
    double tilt() const { return m_tilt; }
    Shot::Placement placement() const { return m_placement; }
    Shot::Tool tool() const { return m_tool; }
    QColor color() const { return m_color; }
    double strokeWidth() const { return m_strokeWidth; }
    QUuid selection() const { return m_selection; }
    const std::optional<Annotation>& draft() const { return m_draft; }
    bool hasDraft() const { return m_draft.has_value(); }
    QUuid selectedText() const { return m_selectedText; }
    Shot::Format format() const { return m_format; }
    double exportScale() const { return m_exportScale; }
    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }

    void setCrop(const QRectF& crop);
    void setAnnotations(const QList<Annotation>& annotations);
    void setTexts(const QList<Shot::TextLayer>& texts);
    void setPreset(const QString& preset);
    void setCustomSize(const QSizeF& size);
    void setBackground(const Shot::Background& background);
    void setPadding(double v);
    void setRadius(double v);
    void setShadow(double v);
    void setWindowFrame(bool v);
    void setScale(double v);
    void setTilt(double v);
    void setPlacement(Shot::Placement v);
    void setTool(Shot::Tool v);
    void setColor(const QColor& v);
    void setStrokeWidth(double v);
    void setSelection(const QUuid& v);
    void setDraft(const std::optional<Annotation>& v);
    void setSelectedText(const QUuid& v);
    void setFormat(Shot::Format v);
    void setExportScale(double v);

    // ---- Size computations
    QSizeF canvasSize() const;
    QSizeF pixelSize() const;
    int nextStep() const;
    std::optional<Annotation> selected() const;

    // ---- Editing
    void load(const QImage& image, const QUrl& url = {});
    Q_INVOKABLE void addText();
    Q_INVOKABLE void deleteSelection();
    Q_INVOKABLE void applyCrop(const QRectF& r);
    Q_INVOKABLE void resetCrop();
    Q_INVOKABLE void resetStyle();
    Q_INVOKABLE void chooseBackgroundImage();

    // ---- The cropped picture and what is made from it, once per crop
    QImage croppedImage() const;
    void ensureCache();
    const QImage& display(); // the cropped picture; null without one
    // The cropped picture reduced to about `pixels` when that is smaller, kept for the last
    // size asked, so a repaint at the same size doesn't scale it again.
    QImage displayAt(QSize pixels);
    QImage blurredAt(QSize pixels);
    QImage pixelatedAt(QSize pixels);
    QImage blurredImage();
    QImage pixelatedImage();
    // What the interactive canvas keeps between repaints: a picture and the key it was made for.
    struct CanvasKeep {
        QByteArray key;
        QImage image;
    };
    CanvasKeep& canvasKeep(int slot) { return m_keep[size_t(slot)]; }

    // ---- While the editor is closed
    // Gives back what only an open editor needs: what was made from the picture, the pictures
    // the canvas keeps, the undo history, and the picture itself when its file still holds it
    // as it was read (`reopen` reads it again). The edit stays: crop, marks, headlines, style.
    void release();
    // Reads back a picture `release` let go. A file that has changed since (or is gone) is
    // opened as it now is, a new picture without the earlier marks; one that can't be read
    // leaves the document without a picture.
    void reopen();
    bool released() const { return m_parked.has_value(); }

    // ---- Undo
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    State state() const;
    // A change waits for its quiet moment to be recorded.
    bool recordPending() const { return m_recorder && m_recorder->isActive(); }

    // ---- Output
    // The whole canvas at the output size, or a null image (no picture, or an output side
    // over maxRenderSide pixels).
    QImage render();
    QImage renderPreview(const QSizeF& size, double scale);
    std::optional<QByteArray> exportData();
    std::optional<QByteArray> pngData();
    // Whether there is a picture whose output size can be drawn.
    bool canExport() const;
    Q_INVOKABLE bool copy();
    // The picture is drawn at once and encoded on the work pool; `done` runs later on this
    // thread (never once the document is gone), true when the encoding reached the clipboard.
    // False at once, and the clipboard kept, without a picture.
    bool copyInBackground(std::function<void(bool)> done);

    // A file written: where, or nothing, with the one sentence for the user when a write failed.
    struct Written {
        std::optional<QString> path;
        QString failure;
        using Done = std::function<void(const Written&)>;
    };
    // Asks for a place, then encodes and writes there on the work pool, `done` following on this
    // thread. False at once without a picture (no panel shown) or for a cancelled panel.
    bool save(Written::Done done);
    // The file a chosen name ends up as, and the format it holds: they always agree.
    static std::pair<QString, Shot::Format> savedAs(const QString& path, Shot::Format chosen);
    // The export folder's file for a drag, written on this thread while the pointer waits.
    std::optional<QString> exportToTemp(QString* failure = nullptr);
    // The same file written on the work pool (for sharing); false at once without a picture.
    bool exportToTempInBackground(Written::Done done);
    QString exportName() const;
    static QString exportFolder();

signals:
    void imageChanged();
    void sourceUrlChanged();
    void cropChanged();
    void annotationsChanged();
    void textsChanged();
    void presetChanged();
    void customSizeChanged();
    void backgroundChanged();
    void paddingChanged();
    void radiusChanged();
    void shadowChanged();
    void windowFrameChanged();
    void scaleChanged();
    void tiltChanged();
    void placementChanged();
    void toolChanged();
    void colorChanged();
    void strokeWidthChanged();
    void selectionChanged();
    void draftChanged();
    void selectedTextChanged();
    void formatChanged();
    void exportScaleChanged();
    void canUndoChanged();
    void canRedoChanged();
    void canvasSizeChanged();

private:
    template <typename T, typename Signal>
    void assign(T& member, const T& value, Signal signal);
    void changed(); // every published change: restarts the recorder
    void recordIfChanged();
    void apply(const State& s);
    void setRestoring();
    void setStacks(QList<State> undo, QList<State> redo);
    void saveStyle();
    void loadStyle();
    QImage renderAt(const QSizeF& size, double scale, bool opaque, bool flat);
    QImage renderFor(Shot::Format format);
    // What an export draws, in a document of no thread's, for drawing on the work pool.
    std::shared_ptr<ShotDocument> detachedCopy() const;
    QImage renderForExport(Shot::Format format);

    QImage softAt(QSize pixels);
    struct Cache {
        QRectF crop;
        QImage display;
        QImage soft; // the blur at its working size, from which every size is made
        QImage blur;
        QImage pixel;
        QImage reduced;
        QImage reducedBlur;
        QImage reducedPixel;
    };

    Defaults& m_defaults;
    Options m_options;
    QImage m_image;
    QUrl m_sourceUrl;
    QRectF m_crop{0, 0, 1, 1};
    QList<Annotation> m_annotations;
    QList<Shot::TextLayer> m_texts;
    QString m_preset = QStringLiteral("auto");
    QSizeF m_customSize{1600, 1000};
    Shot::Background m_background;
    double m_padding = 0.09;
    double m_radius = 22;
    double m_shadow = 0.6;
    bool m_windowFrame = false;
    double m_scale = 1.0;
    double m_tilt = 0;
    Shot::Placement m_placement = Shot::Placement::center;
    Shot::Tool m_tool = Shot::Tool::arrow;
    QColor m_color = QColor::fromRgbF(1, 0.27f, 0.27f);
    double m_strokeWidth = 5;
    QUuid m_selection;
    std::optional<Annotation> m_draft;
    QUuid m_selectedText;
    Shot::Format m_format = Shot::Format::png;
    double m_exportScale = 1.0;

    QList<State> m_undo;
    QList<State> m_redo;
    std::optional<State> m_lastState;
    bool m_restoring = false;
    QTimer* m_recorder = nullptr;
    std::optional<Cache> m_cache;
    std::array<CanvasKeep, 3> m_keep;
    // The picture's file as it was when the picture was read from it, and whether the picture
    // was let go (then `m_image` is null until `reopen`).
    struct FileStamp {
        quint64 device = 0, inode = 0;
        qint64 size = -1, modifiedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static std::optional<FileStamp> stamp(const QUrl& url);
    std::optional<FileStamp> m_stamp;
    std::optional<QSize> m_parked;
    int m_copySerial = 0; // the newest copy, the only one that reaches the clipboard
};
