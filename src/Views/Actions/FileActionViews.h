#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What the file-action views ask of C++: the catalogue's titles, symbols and tints by raw
// value, the options table, the time texts and handle rules of the range picker, and the
// panel's texts. Stateless: every engine makes its own.
class FileActionViews final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit FileActionViews(QObject* parent = nullptr);

    Q_INVOKABLE QString title(const QString& action) const;
    Q_INVOKABLE QString symbol(const QString& action) const;
    Q_INVOKABLE QColor tint(const QString& action) const;
    // Shelf's tint is white, lit more faintly than the coloured ones.
    Q_INVOKABLE bool whiteTint(const QString& action) const;
    Q_INVOKABLE bool darkText(const QString& action) const;
    Q_INVOKABLE bool ordered(const QString& action) const;
    Q_INVOKABLE QString note(const QString& action) const;
    Q_INVOKABLE int columns(int tiles) const;
    // The drag types a drop tile accepts.
    Q_INVOKABLE QStringList acceptedTypes() const;

    Q_INVOKABLE QStringList choiceLabels(const QString& property) const;
    Q_INVOKABLE QVariantList choiceValues(const QString& property) const;
    Q_INVOKABLE QString description(const QString& property, const QVariant& value) const;
    Q_INVOKABLE QString qualityText(double quality) const;

    Q_INVOKABLE QString formatTime(double seconds) const;
    // The typed text as a stored time (limited to 0…duration), or `current` when it doesn't read.
    Q_INVOKABLE double typedTime(const QString& text, double duration, double current) const;
    Q_INVOKABLE double scale(double duration) const;
    // The range after a handle moved to time t: x is the start, y the end.
    Q_INVOKABLE QPointF dragStart(double start, double end, double t, double scale, double maxSpan, bool single) const;
    Q_INVOKABLE QPointF dragEnd(double start, double end, double t, double scale, double maxSpan) const;

    Q_INVOKABLE QString fileName(const QString& path) const;
    Q_INVOKABLE QString fileSize(const QString& path) const;
    Q_INVOKABLE QString working(const QStringList& files) const;
    Q_INVOKABLE QString ready(int count, const QString& note) const;
    Q_INVOKABLE QString outputHint(const QStringList& files) const;
    Q_INVOKABLE int wordCount(const QString& text) const;
    // Opens the file with its default application.
    Q_INVOKABLE void open(const QString& path) const;
};
