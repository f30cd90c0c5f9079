#pragma once

#include "Editor/Annotation.h"
#include "Editor/ShotTypes.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QUuid>

class ShotDocument;

// The background swatches past the ten gradients (0 to 9).
namespace EditorSwatch {
Q_NAMESPACE
enum class Swatch : int { blurred = 10,
                          image = 11,
                          transparent = 12,
                          none = -1 };
Q_ENUM_NS(Swatch)
} // namespace EditorSwatch

// One tool of the editor's palette as the view shows it.
struct EditorTool {
    Q_GADGET
    // The raw value, which a view compares with ShotDocument.tool and hands to pickTool: a view's
    // compiled code can't read an enum-typed field of a value type, only a number.
    Q_PROPERTY(int tool READ toolValue)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString help MEMBER help)
    Q_PROPERTY(bool groupStart MEMBER groupStart)
public:
    Shot::Tool tool = Shot::Tool::select;
    QString name;
    QString symbol;
    QString help; // "Arrow (A)"
    bool groupStart = false; // a divider stands before it
    bool operator==(const EditorTool&) const = default;

    int toolValue() const { return int(tool); }
};

// One size preset tile: its name, symbol or outline.
struct EditorPreset {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QSizeF outline MEMBER outline)
public:
    QString id;
    QString name;
    QString symbol; // for the presets without a size of their own
    QSizeF outline; // the preset's shape, its longer side 22 points
    bool operator==(const EditorPreset&) const = default;
};

// The editor window's controls over the one document: what the palette, the inspector, the
// drop target, the drag-out handle and the toast show and do, kept out of QML so it is tested.
class EditorControls final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString sizeLabel READ sizeLabel NOTIFY sizeLabelChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QList<EditorTool> tools READ tools CONSTANT)
    Q_PROPERTY(QList<EditorPreset> presets READ presets CONSTANT)
    Q_PROPERTY(QList<QColor> palette READ palette CONSTANT)
    Q_PROPERTY(QList<double> widths READ widths CONSTANT)
    Q_PROPERTY(bool hasSelectedMark READ hasSelectedMark NOTIFY selectedMarkChanged)
    Q_PROPERTY(Annotation selectedMark READ selectedMark NOTIFY selectedMarkChanged)
    Q_PROPERTY(QString selectedHeader READ selectedHeader NOTIFY selectedMarkChanged)
    Q_PROPERTY(bool markHasText READ markHasText NOTIFY selectedMarkChanged)
    Q_PROPERTY(bool markHasNumber READ markHasNumber NOTIFY selectedMarkChanged)
    Q_PROPERTY(QString markToggle READ markToggle NOTIFY selectedMarkChanged)
    Q_PROPERTY(QString markSizeLabel READ markSizeLabel NOTIFY selectedMarkChanged)
    Q_PROPERTY(double markSizeFrom READ markSizeFrom NOTIFY selectedMarkChanged)
    Q_PROPERTY(double markSizeTo READ markSizeTo NOTIFY selectedMarkChanged)
    Q_PROPERTY(double markSize READ markSize NOTIFY selectedMarkChanged)
    Q_PROPERTY(int backgroundSwatch READ backgroundSwatch NOTIFY backgroundSwatchChanged)
    Q_PROPERTY(QColor solidColor READ solidColor NOTIFY backgroundSwatchChanged)
    Q_PROPERTY(QString toast READ toast NOTIFY toastChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY hasImageChanged)
    Q_PROPERTY(QString markId READ markId NOTIFY selectedMarkChanged)
    Q_PROPERTY(int selectedHeadline READ selectedHeadline NOTIFY selectedHeadlineChanged)
    Q_PROPERTY(QList<int> headlineWeights READ headlineWeights NOTIFY headlineWeightsChanged)

public:
    static constexpr int blurredSwatch = int(EditorSwatch::Swatch::blurred);
    static constexpr int imageSwatch = int(EditorSwatch::Swatch::image);
    static constexpr int transparentSwatch = int(EditorSwatch::Swatch::transparent);
    static constexpr int noSwatch = int(EditorSwatch::Swatch::none);

    static constexpr double maxCustomSide = 16384;

    explicit EditorControls(ShotDocument& doc, QObject* parent = nullptr, int toastMs = 2000);

    QString sizeLabel() const;
    QString title() const;
    static QList<EditorTool> tools();
    static QList<EditorPreset> presets();
    static QSizeF presetOutline(const std::optional<QSizeF>& size);
    static QList<QColor> palette() { return Shot::palette(); }
    static QList<double> widths();
    bool hasSelectedMark() const;
    Annotation selectedMark() const;
    QString selectedHeader() const;
    // What the selected mark's card offers, by its kind.
    bool markHasText() const;
    bool markHasNumber() const;
    QString markToggle() const; // "Fill", "Background" or nothing
    QString markSizeLabel() const; // "Size" (font), "Width" (stroke) or nothing
    double markSizeFrom() const;
    double markSizeTo() const;
    double markSize() const;
    Q_INVOKABLE static QList<QColor> gradientColors(int n) { return Shot::gradient(n); }
    int backgroundSwatch() const;
    QColor solidColor() const;
    QString toast() const { return m_toast; }
    bool hasImage() const;
    QString markId() const; // the selected mark's id as text; empty without one
    int selectedHeadline() const; // its index in the document's headlines, or -1
    QList<int> headlineWeights() const; // each headline's weight as the index of its name

    // The slider's value text: truncated toward zero after rounding away binary noise.
    Q_INVOKABLE static QString percentText(double value);
    Q_INVOKABLE static QString plainText(double value, const QString& unit = {});
    Q_INVOKABLE static QString widthLabel(double width);
    Q_INVOKABLE QString widthEntry(double width) const; // "✓ Medium" for the current width
    // The canvas shown in a preview area of `area`: never enlarged, room left for the palette.
    Q_INVOKABLE double previewScale(QSizeF area) const;
    Q_INVOKABLE static double previewScale(QSizeF area, QSizeF canvas);

    // The custom size fields, in the user's locale; unreadable or out-of-range text (a side past
    // maxCustomSide, or a canvas past ShotDocument::maxCanvasPixels) changes nothing.
    Q_INVOKABLE QString sideText(double side) const;
    Q_INVOKABLE bool setCustomWidth(const QString& text);
    Q_INVOKABLE bool setCustomHeight(const QString& text);
    static std::optional<double> readSide(const QString& text);

    // The palette: to the document and to the selected mark.
    Q_INVOKABLE void pickTool(Shot::Tool tool);
    Q_INVOKABLE void pickColor(const QColor& color);
    Q_INVOKABLE void pickWidth(double width);
    Q_INVOKABLE void pickSwatch(int swatch);
    Q_INVOKABLE void pickSolid(const QColor& color);

    // The selected-mark card: each write goes to the mark with that id, dropped when it is gone.
    Q_INVOKABLE void setMarkText(const QString& id, const QString& text);
    Q_INVOKABLE void setMarkNumber(const QString& id, int number);
    Q_INVOKABLE void setMarkColor(const QString& id, const QColor& color);
    Q_INVOKABLE void setMarkFilled(const QString& id, bool filled);
    Q_INVOKABLE void setMarkSize(const QString& id, double value); // font size or width, by kind

    // Headlines.
    Q_INVOKABLE void addHeadline();
    // By the headline's place in the document's list.
    Q_INVOKABLE void selectHeadline(int index);
    Q_INVOKABLE void removeHeadline(int index);
    Q_INVOKABLE void setHeadlineText(int index, const QString& text);
    Q_INVOKABLE void setHeadlineSize(int index, double size);
    Q_INVOKABLE void setHeadlineWeight(int index, int weight);
    Q_INVOKABLE void setHeadlineColor(int index, const QColor& color);
    Q_INVOKABLE static QStringList weightNames();

    // Window actions.
    Q_INVOKABLE bool drop(const QList<QUrl>& urls); // the first file, when it reads as an image
    // A drag's file: written afresh on the work pool, then told by dragFileReady. False at once
    // without a picture.
    Q_INVOKABLE bool prepareDrag();
    Q_INVOKABLE void flash(const QString& text);
    // Copy, save and share encode off the main thread: each answers whether it started (a
    // picture there, a place chosen) and confirms with its toast when it is done.
    Q_INVOKABLE bool copy();
    Q_INVOKABLE bool save();
    Q_INVOKABLE bool share(); // nothing without an export
    // Copies without a toast: the window closes and the application confirms in the notch once
    // the picture is on the clipboard.
    Q_INVOKABLE bool copyForClose();

signals:
    void sizeLabelChanged();
    void titleChanged();
    void selectedMarkChanged();
    void backgroundSwatchChanged();
    void toastChanged();
    void copiedForClose();
    // The file a drag carries, as a URL; empty when its export failed (the toast says why).
    void dragFileReady(const QString& url);
    void hasImageChanged();
    void selectedHeadlineChanged();
    void headlineWeightsChanged();

private:
    template <typename Edit>
    void editMark(const QUuid& id, Edit edit);
    template <typename Edit>
    void editHeadline(int index, Edit edit);

    ShotDocument& m_doc;
    int m_toastMs;
    QString m_toast;
};

Q_DECLARE_METATYPE(EditorTool)
Q_DECLARE_METATYPE(EditorPreset)
