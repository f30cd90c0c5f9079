/*
 * Dresses a document in one fixed look and puts a fixed set of marks on it, so that repeated runs
 * paint the same scene apart from the optional tilt. The look goes in through the document's
 * setters, then the headline, and the marks are handed over last as one list.
 */
#include "Editor/SampleShot.h"

#include "Editor/ShotDocument.h"

namespace SampleShot {

namespace {

Annotation mark(Shot::Tool kind, QList<QPointF> points, QColor color, double width)
{
    Annotation a;
    a.kind = kind;
    a.points = std::move(points);
    a.color = color;
    a.width = width;
    a.filled = false;
    a.number = 1;
    a.fontSize = 28;
    return a;
}

} // namespace

void apply(ShotDocument& doc, bool tilt)
{
    const QColor red = QColor::fromRgbF(1, 0.27f, 0.27f);
    const QColor yellow = Shot::palette()[2];
    const QColor blue = Shot::palette()[4];
    doc.setPreset(QStringLiteral("x"));
    doc.setWindowFrame(true);
    doc.setBackground(Shot::Background::makeGradient(0));
    doc.setPadding(0.12);
    doc.setTilt(tilt ? 8 : 0);
    doc.addText();
    // The layers come back as a copy: the one just added is edited there and the whole list set
    // again. The y of 0.07 centres the headline 70 px down a 1000 px high canvas.
    QList<Shot::TextLayer> texts = doc.texts();
    texts.last().text = QStringLiteral("Halvane");
    texts.last().y = 0.07;
    doc.setTexts(texts);

    QList<Annotation> marks{
        mark(Shot::Tool::arrow, {{0.62, 0.2}, {0.45, 0.42}}, red, 6),
        mark(Shot::Tool::rect, {{0.36, 0.38}, {0.75, 0.62}}, red, 5),
        mark(Shot::Tool::blur, {{0.03, 0.02}, {0.3, 0.1}}, red, 5),
        mark(Shot::Tool::pixelate, {{0.13, 0.38}, {0.34, 0.92}}, red, 5),
        mark(Shot::Tool::highlighter, {{0.38, 0.66}, {0.6, 0.66}}, yellow, 6),
    };
    Annotation step = mark(Shot::Tool::step, {{0.8, 0.85}}, blue, 5);
    step.fontSize = 32;
    Annotation label = mark(Shot::Tool::text, {{0.62, 0.12}}, red, 5);
    label.text = QStringLiteral("New player!");
    label.filled = true;
    marks << step << label;
    doc.setAnnotations(marks);
}

} // namespace SampleShot
