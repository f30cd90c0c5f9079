/*
 * Prints what the calculator makes of a fixed list of inputs, and what each gallery script prints
 * when it is run once. The gallery test writes each script to a temporary folder, runs it to its
 * end through runGalleryScript, parses the output and marks the line with a tick or a cross. Bad
 * results show only in the printed lines, as both tests return 0 whatever the results are.
 */
#include "CLI/DevCommands.h"

#include "Custom/Gallery.h"
#include "Support/Graphemes.h"
#include "Custom/OutputParser.h"
#include "Custom/ScriptProcess.h"
#include "Support/AtomicFile.h"
#include "Support/Fmt.h"
#include "Widgets/Calc.h"
#include "Widgets/Currency.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>

namespace BraskCLI {

namespace {

const QString kArrow = QStringLiteral(" \u2192 ");

// Currency is asked first, and the calculator only sees what isn't a currency query. An amount of
// 20 prints as "20.0"; an input the calculator has no answer for prints as "nil".
QString calcLine(const QString& input)
{
    if (const auto currency = Currency::currencyQuery(input))
        return QStringLiteral("currency ") + shortestDouble(currency->amount) + u' ' + currency->from + u'\u2192'
            + currency->to;
    return Calc::answer(input).value_or(QStringLiteral("nil"));
}

// A cross goes to an error, an empty view and text that is only white space. Other kinds get the
// tick without a look at their values.
QString mark(const WidgetContent& content)
{
    switch (content.kind) {
    case WidgetContent::Kind::empty: return QStringLiteral("\u2717 empty");
    case WidgetContent::Kind::error: return QStringLiteral("\u2717 error: ") + content.text;
    case WidgetContent::Kind::text:
        if (content.text.trimmed().isEmpty())
            return QStringLiteral("\u2717 no output");
        break;
    default: break;
    }
    return QStringLiteral("\u2713");
}

QString oneLine(const QString& text, int count)
{
    // Cutting comes first; each line break then becomes one blank, so the length stays as cut.
    QString cut = Fmt::prefix(text, count);
    cut.replace(u'\n', u' ');
    return cut;
}

} // namespace

QString padded(const QString& text, int width)
{
    // Blanks are counted on the cut text by grapheme, not by QChar: "ab" at width 5 gets three
    // blanks, and text that fills the width gets none.
    const QString cut = Fmt::prefix(text, width);
    return cut + QString(std::max<qsizetype>(0, width - Graphemes::count(cut)), u' ');
}

QString shortestDouble(double value)
{
    // The shortest form of 20 is "20", which gets ".0"; "0.1" and "1e+20" stay as they are. The
    // tests for n and i keep "nan" and "inf" from getting it too.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    const bool plain = !text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i');
    return plain ? text + QStringLiteral(".0") : text;
}

ScriptOutput runGalleryScript(const QString& path, const QString& dir, double timeout)
{
    QEventLoop loop;
    QObject context;
    ScriptOutput output;
    bool finished = false;
    QElapsedTimer started;
    started.start();
    // The callback writes to this function's locals by reference, so the function must not return
    // before it has run.
    auto* process = new ScriptProcess(&context, started, [&](const CommandRunner::Timed& timed) {
        // A failed run (no zsh, a time-out, a non-zero exit) printed nothing usable.
        output.out = timed.result.ok ? timed.result.text : QString();
        output.err = timed.stderrText;
        finished = true;
        loop.quit();
    });
    process->start(QStringLiteral("/bin/zsh"), {path}, dir, ScriptProcess::inheritedEnvironment(), timeout);
    // If the callback ran inside start(), its quit() came before the loop began and would be lost;
    // exec() would then wait with nothing left to end it.
    if (!finished)
        loop.exec();
    return output;
}

int testCalc(const Args&)
{
    static const QStringList inputs{
        "(12 + 8) \u00d7 3",
        "2^10",
        "15% of 240",
        "240 + 15%",
        "240 - 15%",
        "30 is what % of 120",
        "72 f to c",
        "5 km in mi",
        "3 cups in ml",
        "1 gb in mb",
        "100 kg to lbs",
        "sqrt(2)",
        "1/3",
        "10 / 0",
        "5 +",
        "hello",
        "((1)",
        "pi*2",
        "20 usd to inr",
    };
    for (const QString& input : inputs)
        print(padded(input, 22) + kArrow + calcLine(input));
    return 0;
}

int testGallery(const Args& args)
{
    // A fresh private folder: a guessable name could be planted by another user.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/hv-gallery-XXXXXX"));
    if (!folder.isValid())
        return 0;
    for (const GalleryWidget& widget : Gallery::all()) {
        // With no IDs given, every widget runs.
        if (!args.positional.isEmpty() && !args.positional.contains(widget.id))
            continue;
        const QString path = folder.path() + u'/' + widget.id + QStringLiteral(".sh");
        AtomicFile::write(path, widget.scriptText({}).toUtf8());
        const ScriptOutput output = runGalleryScript(path, folder.path());
        const auto parsed = OutputParser::parse(output.out);
        // The mark is worked out from the whole output, while the line shows at most 150
        // characters of it.
        QString line = mark(parsed.first) + u' ' + widget.id + QStringLiteral(": ") + oneLine(output.out, 150);
        if (!output.err.isEmpty())
            line += QStringLiteral("\n    stderr: ") + Fmt::prefix(output.err, 200);
        print(line);
    }
    return 0;
}

} // namespace BraskCLI
