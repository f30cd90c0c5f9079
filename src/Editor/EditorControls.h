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

// One tool of the editor's palette as the view shows it.
struct EditorTool {
    Q_GADGET
    Q_PROPERTY(Shot::Tool tool MEMBER tool)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString help MEMBER help)
    Q_PROPERTY(bool groupStart MEMBER groupStart)
public:
    Shot::Tool tool = Shot::Tool::select;
    QString name;
    QString symbol;
    QString help;          // "Arrow (A)"
    bool groupStart = false; // a divider stands before it
    bool operator==(const EditorTool&) const = default;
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
    QString symbol;  // for the presets without a size of their own
    QSizeF outline;  // the preset's shape, its longer side 22 points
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

public:
    // Swatches past the ten gradients.
    enum Swatch { blurredSwatch = 10, imageSwatch = 11, transparentSwatch = 12, noSwatch = -1 };
    Q_ENUM(Swatch)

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
    QString markToggle() const;    // "Fill", "Background" or nothing
    QString markSizeLabel() const; // "Size" (font), "Width" (stroke) or nothing
    double markSizeFrom() const;
    double markSizeTo() const;
    double markSize() const;
    Q_INVOKABLE static QList<QColor> gradientColors(int n) { return Shot::gradient(n); }
    int backgroundSwatch() const;
    QColor solidColor() const;
    QString toast() const { return m_toast; }

    // The slider's value text: truncated toward zero after rounding away binary noise.
    Q_INVOKABLE static QString percentText(double value);
    Q_INVOKABLE static QString plainText(double value, const QString& unit = {});
    Q_INVOKABLE static QString widthLabel(double width);
    Q_INVOKABLE QString widthEntry(double width) const; // "✓ Medium" for the current width
    // The canvas shown in a preview area of `area`: never enlarged, room left for the palette.
    Q_INVOKABLE double previewScale(QSizeF area) const;
    Q_INVOKABLE static double previewScale(QSizeF area, QSizeF canvas);

    // The custom size fields, in the user's locale; unreadable or out-of-range text changes nothing.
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
    Q_INVOKABLE void setMarkText(const QUuid& id, const QString& text);
    Q_INVOKABLE void setMarkNumber(const QUuid& id, int number);
    Q_INVOKABLE void setMarkColor(const QUuid& id, const QColor& color);
    Q_INVOKABLE void setMarkFilled(const QUuid& id, bool filled);
    Q_INVOKABLE void setMarkSize(const QUuid& id, double value); // font size or width, by kind

    // Headlines.
    Q_INVOKABLE void addHeadline();
    Q_INVOKABLE void selectHeadline(const QUuid& id);
    Q_INVOKABLE void removeHeadline(const QUuid& id);
    Q_INVOKABLE void setHeadlineText(const QUuid& id, const QString& text);
    Q_INVOKABLE void setHeadlineSize(const QUuid& id, double size);
    Q_INVOKABLE void setHeadlineWeight(const QUuid& id, int weight);
    Q_INVOKABLE void setHeadlineColor(const QUuid& id, const QColor& color);
    Q_INVOKABLE static QStringList weightNames();

    // Window actions.
    Q_INVOKABLE bool drop(const QList<QUrl>& urls); // the first file, when it reads as an image
    Q_INVOKABLE QString dragFile();                 // the export's file URL, empty when it fails
    Q_INVOKABLE void flash(const QString& text);
    Q_INVOKABLE bool copy();                        // with its toast
    Q_INVOKABLE bool save();                        // with its toast
    Q_INVOKABLE bool share();                       // nothing without an export

signals:
    void sizeLabelChanged();
    void titleChanged();
    void selectedMarkChanged();
    void backgroundSwatchChanged();
    void toastChanged();

private:
    template <typename Edit>
    void editMark(const QUuid& id, Edit edit);
    template <typename Edit>
    void editHeadline(const QUuid& id, Edit edit);

    ShotDocument& m_doc;
    int m_toastMs;
    QString m_toast;
};

Q_DECLARE_METATYPE(EditorTool)
Q_DECLARE_METATYPE(EditorPreset)
