/*
 * Checks a widget's JSON view and its action buttons: required keys, value types, and amounts that
 * won't fit. jsonView runs viewInner, which tests the type and the nesting depth, reports unused
 * keys, calls the check for that type and ends with checkLive. checkStack calls back into jsonView
 * for its first four children, one level deeper. The checks write each place as if their object
 * were the whole output; jsonView then replaces that leading "output" with the child's location,
 * so the full path is built up level by level as the recursion returns.
 */
#include "CLI/WidgetValidator.h"

#include "Support/Graphemes.h"
#include "Custom/JsonRead.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

namespace Validator {

namespace {

// Deeper stacks than anyone draws stop the check, so hostile output can't exhaust the stack.
constexpr int MaxDepth = 16;

// The types suggested in error messages. What is accepted is decided by typeKeys, which also has
// gauge, markdown, chart and stack.
const QStringList viewTypes{QStringLiteral("stat"), QStringLiteral("progress"), QStringLiteral("stats"),
                            QStringLiteral("list"), QStringLiteral("text")};
// The words offered in the hint; the longer list below decides what passes.
const QStringList statuses{QStringLiteral("ok"), QStringLiteral("warning"), QStringLiteral("critical"),
                           QStringLiteral("running"), QStringLiteral("neutral")};
// Must stay in lower case, since checkStatus lowers the value before looking it up.
const QStringList statusAliases{
    QStringLiteral("ok"), QStringLiteral("success"), QStringLiteral("passed"), QStringLiteral("good"),
    QStringLiteral("green"), QStringLiteral("warning"), QStringLiteral("warn"), QStringLiteral("yellow"),
    QStringLiteral("draft"), QStringLiteral("critical"), QStringLiteral("error"), QStringLiteral("failed"),
    QStringLiteral("bad"), QStringLiteral("red"), QStringLiteral("running"), QStringLiteral("pending"),
    QStringLiteral("busy"), QStringLiteral("blue"), QStringLiteral("info"), QStringLiteral("neutral")};

// The keys each view type uses, besides "type", "liveActivity" and "actions".
const QHash<QString, QStringList>& typeKeys()
{
    // This table decides which types exist: viewInner refuses one that isn't here. A type added
    // here also needs a branch in viewInner, because the last branch there treats whatever is left
    // as a stack.
    static const QHash<QString, QStringList> keys{
        {QStringLiteral("stat"), {"value", "label", "status"}},
        {QStringLiteral("progress"), {"label", "value", "max", "status"}},
        {QStringLiteral("gauge"), {"label", "value", "max", "status"}},
        {QStringLiteral("stats"), {"items"}},
        {QStringLiteral("list"), {"items"}},
        {QStringLiteral("text"), {"text"}},
        {QStringLiteral("markdown"), {"text"}},
        {QStringLiteral("chart"), {"label", "value", "values", "labels", "unit", "style", "min", "max", "status"}},
        {QStringLiteral("stack"), {"items", "direction"}},
    };
    return keys;
}

// Places built by viewAt and item start with this text, and jsonView cuts exactly its length off
// them when it moves an issue to a child's location. A place that starts differently would come
// out garbled for views inside a stack.
const QString O = QStringLiteral("output");
QString viewAt(const QString& key) { return O + Sep + key; }
QString item(const QString& key, qsizetype index) { return viewAt(QStringLiteral("%1[%2]").arg(key).arg(index)); }

bool isScalar(const QJsonValue& v) { return v.isString() || v.isDouble() || v.isBool(); }
// Booleans count as numbers here. checkProgress dereferences the result of JsonRead::number on the
// strength of this test, so the two have to accept the same kinds of value.
bool isNumber(const QJsonValue& v) { return v.isDouble() || v.isBool(); }

// True for an empty array as well, so callers that need at least one element test for that
// themselves.
bool isObjectArray(const QJsonValue& v)
{
    if (!v.isArray())
        return false;
    const QJsonArray array = v.toArray();
    return std::all_of(array.begin(), array.end(), [](const QJsonValue& e) { return e.isObject(); });
}

// Text for a message, whatever the type. Null and undefined have to be handled before the last
// step, where toObject would turn them into an empty object and print "{}".
QString scalarText(const QJsonValue& v)
{
    if (const auto text = JsonRead::textLike(v))
        return *text;
    if (v.isNull() || v.isUndefined())
        return QStringLiteral("null");
    return QString::fromUtf8(v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                                         : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}

// A missing status is fine, but an explicit null isn't the same as missing and gets the warning.
// Case doesn't matter: "WARN" is looked up as "warn".
void checkStatus(const QJsonValue& value, const QString& where, QList<Issue>& issues)
{
    if (value.isUndefined() || (value.isString() && statusAliases.contains(value.toString().toLower())))
        return;
    issues << Issue::warning(where, QStringLiteral("Unknown status %1; it renders grey.").arg(scalarText(value)),
                             QStringLiteral("Use %1.").arg(statuses.join(QStringLiteral(", "))));
}

void checkStat(const QJsonObject& o, QList<Issue>& issues)
{
    if (!isScalar(o.value(QStringLiteral("value"))))
        issues << Issue::error(viewAt(QStringLiteral("value")), QStringLiteral("Required (string or number)."),
                               QStringLiteral("e.g. \"value\": \"42\""));
    checkStatus(o.value(QStringLiteral("status")), viewAt(QStringLiteral("status")), issues);
}

// Shared by progress and gauge. The status is checked first because a bad value ends the check
// early and would otherwise hide a bad status.
void checkProgress(const QJsonObject& o, QList<Issue>& issues)
{
    checkStatus(o.value(QStringLiteral("status")), viewAt(QStringLiteral("status")), issues);
    const QJsonValue value = o.value(QStringLiteral("value"));
    if (!isNumber(value)) {
        issues << Issue::error(viewAt(QStringLiteral("value")), QStringLiteral("Required and must be a number (not a string)."),
                               QStringLiteral("e.g. \"value\": 62 — no % sign, no quotes."));
        return;
    }
    const QJsonValue maxValue = o.value(QStringLiteral("max"));
    if (!maxValue.isUndefined() && !isNumber(maxValue))
        issues << Issue::error(viewAt(QStringLiteral("max")), QStringLiteral("Must be a number."));
    // Where number() finds nothing, the limit is 100, so the range is still checked when max is
    // left out: 62 passes and 140 is reported as outside 0…100.
    const double max = JsonRead::number(maxValue).value_or(100);
    if (max <= 0)
        issues << Issue::error(viewAt(QStringLiteral("max")), QStringLiteral("Must be greater than 0."));
    // Can be dereferenced because isNumber returned early for other types. A max of 0 or less
    // doesn't stop the check, so a value of 5 with max 0 gets both the error above and the range
    // warning.
    const double v = *JsonRead::number(value);
    if (v < 0 || v > max)
        issues << Issue::warning(viewAt(QStringLiteral("value")),
                                 QStringLiteral("%1 is outside 0…%2; the bar will clip.").arg(numberText(v), numberText(max)),
                                 QStringLiteral("Clamp it or fix the units."));
}

// Unlike a list, an empty array is an error here. Each tile is checked by itself, so one run names
// the missing label or value of several tiles by index, e.g. items[2].label.
void checkStats(const QJsonObject& o, QList<Issue>& issues)
{
    const QJsonValue items = o.value(QStringLiteral("items"));
    if (!isObjectArray(items) || items.toArray().isEmpty()) {
        issues << Issue::error(viewAt(QStringLiteral("items")), QStringLiteral("Required: a non-empty array of {label, value}."),
                               QStringLiteral("e.g. \"items\": [{\"label\":\"CPU\",\"value\":\"31%\"}]"));
        return;
    }
    const QJsonArray array = items.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonObject tile = array.at(i).toObject();
        const QString prefix = item(QStringLiteral("items"), i);
        if (!isScalar(tile.value(QStringLiteral("label"))))
            issues << Issue::error(prefix + QStringLiteral(".label"), QStringLiteral("Required."));
        if (!isScalar(tile.value(QStringLiteral("value"))))
            issues << Issue::error(prefix + QStringLiteral(".value"), QStringLiteral("Required (string or number)."));
        checkStatus(tile.value(QStringLiteral("status")), prefix + QStringLiteral(".status"), issues);
    }
    // The warning starts at 13 although the hint recommends 8; 9 to 12 tiles pass without a word.
    if (array.size() >= 13)
        issues << Issue::warning(viewAt(QStringLiteral("items")), QStringLiteral("%1 tiles won't all fit.").arg(array.size()),
                                 QStringLiteral("Show ≤ 8."));
}

void checkRowUrl(const QJsonValue& url, const QString& where, QList<Issue>& issues)
{
    if (url.isUndefined())
        return;
    // Strict mode makes a malformed address invalid instead of repairing it. A value that isn't a
    // string turns into empty text, which the isString test below refuses. "example.com/pr/4"
    // parses as a relative address, so it's the empty scheme that gives it away.
    const QUrl parsed(url.toString(), QUrl::StrictMode);
    if (!url.isString() || !parsed.isValid() || parsed.scheme().isEmpty()) {
        issues << Issue::error(where, QStringLiteral("Not a valid URL."), QStringLiteral("Use an absolute URL like https://…"));
        return;
    }
    // A well-formed address with another scheme is just a warning: the row is still drawn, but its
    // link won't open.
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto"))
        issues << Issue::warning(where, QStringLiteral("Only http, https and mailto links open; this row won't."),
                                 QStringLiteral("Use an absolute URL like https://…"));
}

void checkRow(const QJsonObject& row, const QString& prefix, QList<Issue>& issues)
{
    const QJsonValue title = row.value(QStringLiteral("title"));
    // The order matters: textLike is dereferenced only after isScalar has confirmed that the title
    // is a string, number or boolean.
    if (!isScalar(title) || JsonRead::textLike(title)->isEmpty()) {
        issues << Issue::error(prefix + QStringLiteral(".title"), QStringLiteral("Required."));
    } else if (title.isString()) {
        const qsizetype length = Graphemes::count(title.toString());
        if (length >= 91)
            issues << Issue::warning(prefix + QStringLiteral(".title"), QStringLiteral("%1 chars gets cut off.").arg(length),
                                     QStringLiteral("Shorten it; move detail to subtitle."));
    }
    checkRowUrl(row.value(QStringLiteral("url")), prefix + QStringLiteral(".url"), issues);
    checkStatus(row.value(QStringLiteral("status")), prefix + QStringLiteral(".status"), issues);
    // The id is required as soon as the key "actions" is there, even with an empty array. Rows
    // without it need no id.
    if (!row.contains(QStringLiteral("actions")))
        return;
    // A row shows up to 3 actions, while a whole view may have 4.
    issues << actionIssues(row.value(QStringLiteral("actions")), prefix + QStringLiteral(".actions"), 3);
    if (!isScalar(row.value(QStringLiteral("id"))))
        issues << Issue::error(prefix + QStringLiteral(".id"),
                               QStringLiteral("Rows with actions need an id: it's passed to your script as $BRASK_ITEM."),
                               QStringLiteral("e.g. \"id\": \"412\" (a PR number, file name, host…)"));
}

void checkList(const QJsonObject& o, QList<Issue>& issues)
{
    const QJsonValue items = o.value(QStringLiteral("items"));
    if (!isObjectArray(items)) {
        issues << Issue::error(viewAt(QStringLiteral("items")), QStringLiteral("Required: an array of rows."),
                               QStringLiteral("e.g. \"items\": [{\"title\":\"…\",\"subtitle\":\"…\",\"url\":\"https://…\"}]"));
        return;
    }
    const QJsonArray rows = items.toArray();
    // An empty list is well-formed, so it gets a warning and not an error, and the loop below has
    // nothing to do.
    if (rows.isEmpty())
        issues << Issue::warning(viewAt(QStringLiteral("items")), QStringLiteral("Empty list renders as a blank tab."),
                                 QStringLiteral("When there's nothing, print a stat instead, e.g. {\"type\":\"stat\",\"value\":\"0\","
                                                "\"label\":\"open PRs\",\"status\":\"ok\"}."));
    for (qsizetype i = 0; i < rows.size(); ++i)
        checkRow(rows.at(i).toObject(), item(QStringLiteral("items"), i), issues);
    if (rows.size() >= 21)
        issues << Issue::warning(viewAt(QStringLiteral("items")),
                                 QStringLiteral("%1 rows; the panel shows about 5 at a time.").arg(rows.size()),
                                 QStringLiteral("Keep ≤ 20, most important first."));
}

void checkText(const QJsonObject& o, QList<Issue>& issues)
{
    if (!o.value(QStringLiteral("text")).isString())
        issues << Issue::error(viewAt(QStringLiteral("text")), QStringLiteral("Required string."));
}

// The status comes first so that it is still checked when missing values end the check. After that
// each test adds its own issue and the check goes on, so several problems can be reported
// together.
void checkChart(const QJsonObject& o, QList<Issue>& issues)
{
    checkStatus(o.value(QStringLiteral("status")), viewAt(QStringLiteral("status")), issues);
    const QJsonValue values = o.value(QStringLiteral("values"));
    if (!values.isArray()) {
        issues << Issue::error(viewAt(QStringLiteral("values")), QStringLiteral("Required: an array of numbers, oldest first."),
                               QStringLiteral("e.g. \"values\": [72, 75, 81, 86]. Keep history between runs in $BRASK_STATE_DIR."));
        return;
    }
    const QJsonArray array = values.toArray();
    const qsizetype v = array.size();
    // Stricter than isNumber: a boolean is refused as a chart point, though progress accepts one.
    if (!std::all_of(array.begin(), array.end(), [](const QJsonValue& e) { return e.isDouble(); }))
        issues << Issue::error(viewAt(QStringLiteral("values")),
                               QStringLiteral("Every value must be a number (no strings, nulls or units)."),
                               QStringLiteral("e.g. [72, 75.5, 81]"));
    // Compared by count alone: 3 labels for 4 values are reported, as names would no longer line
    // up with their points.
    const QJsonValue labels = o.value(QStringLiteral("labels"));
    if (labels.isArray() && labels.toArray().size() != v)
        issues << Issue::warning(viewAt(QStringLiteral("labels")),
                                 QStringLiteral("%1 labels for %2 values: hovering shows the wrong names.").arg(labels.toArray().size()).arg(v),
                                 QStringLiteral("One label per value, same order (oldest first)."));
    // Held back for fewer than two values, where the warning about missing data further down is
    // the one that matters.
    if (labels.isUndefined() && v >= 2)
        issues << Issue::warning(viewAt(QStringLiteral("labels")), QStringLiteral("No labels: hovering the chart shows only the number."),
                                 QStringLiteral("Add \"labels\": [\"14:00\", \"14:05\", …] (one per value) and \"unit\": \"%\" so "
                                                "hover reads \"86% · 14:05\"."));
    if (v >= 241)
        issues << Issue::warning(viewAt(QStringLiteral("values")), QStringLiteral("%1 points is more than the chart can show.").arg(v),
                                 QStringLiteral("Keep the last ~60–120."));
    // Covers an empty array as well: the message then reads "0 points", and "1 point" for a single
    // value.
    if (v <= 1)
        issues << Issue::warning(viewAt(QStringLiteral("values")),
                                 QStringLiteral("%1 %2: the chart shows \"Not enough data yet\".").arg(v).arg(v == 1 ? "point" : "points"),
                                 QStringLiteral("Append each run's value to a file in $BRASK_STATE_DIR and print the last N, so the "
                                                "chart fills in over time."));
    const QJsonValue style = o.value(QStringLiteral("style"));
    if (style.isString() && !QStringList{"line", "area", "bar"}.contains(style.toString().toLower()))
        issues << Issue::error(viewAt(QStringLiteral("style")), QStringLiteral("\"%1\" isn't a chart style.").arg(style.toString()),
                               QStringLiteral("Use line, area or bar."));
    const auto min = JsonRead::number(o.value(QStringLiteral("min")));
    const auto max = JsonRead::number(o.value(QStringLiteral("max")));
    // Looked at only when both limits are given. Equal limits are refused too: min 10 with max 10
    // leaves no range to draw in.
    if (min && max && !(*min < *max))
        issues << Issue::error(viewAt(QStringLiteral("min")),
                               QStringLiteral("min (%1) must be below max (%2).").arg(numberText(*min), numberText(*max)));
    const QJsonValue value = o.value(QStringLiteral("value"));
    if (!value.isUndefined() && !isScalar(value))
        issues << Issue::error(viewAt(QStringLiteral("value")),
                               QStringLiteral("Must be a string or number (the current value shown top-right)."));
}

QList<Issue> viewInner(const QJsonObject& object, int depth);

// The height the widget tab gives its content, in points, and the least each view takes in a
// stack, drawn compact as a stack draws it: a stat, a gauge and a row of tiles keep their own
// height; a list, a chart and a text shrink to one row, the plot and one line.
constexpr int TabContentHeight = 190;
// The gap between two neighbouring views, in points. Four views in a vertical stack have three
// gaps, so 30 points.
constexpr int StackSpacing = 10;

// Anything but "horizontal", including a missing or misspelled direction, counts as vertical.
bool isStackHorizontal(const QJsonObject& stack)
{
    return stack.value(QStringLiteral("direction")).toString().toLower() == QLatin1String("horizontal");
}

// Adds up the least height a view needs. A vertical stack with a labelled stat, a progress bar and
// a list takes 47 + 10 + 39 + 10 + 30 = 136 points; the same three side by side take the tallest,
// 47. The heights are fixed numbers that have to follow the drawing code by hand.
int leastHeight(const QJsonObject& view, int depth)
{
    const QString type = view.value(QStringLiteral("type")).toString().toLower();
    const bool labelled = view.value(QStringLiteral("label")).isString();
    if (type == QLatin1String("stat"))
        return labelled ? 47 : 33;
    if (type == QLatin1String("progress") || type == QLatin1String("gauge"))
        return 39;
    if (type == QLatin1String("stats"))
        return 52;
    if (type == QLatin1String("list"))
        return 30;
    if (type == QLatin1String("chart"))
        return labelled || view.contains(QStringLiteral("value")) ? 58 : 34;
    if (type == QLatin1String("text") || type == QLatin1String("markdown"))
        return 14;
    // The depth test ends this function's own recursion. It walks nested stacks by itself, so the
    // limit in viewInner doesn't protect it.
    if (type != QLatin1String("stack") || depth > MaxDepth)
        return 28; // the error line of an unknown view
    const QJsonArray items = view.value(QStringLiteral("items")).toArray();
    const bool horizontal = isStackHorizontal(view);
    int height = 0;
    // Views after the fourth aren't shown, so they add no height.
    for (qsizetype k = 0; k < std::min<qsizetype>(items.size(), 4); ++k) {
        const int child = leastHeight(items.at(k).toObject(), depth + 1);
        // Side by side, the tallest child decides. Stacked, the heights add up, with a gap before
        // each child but the first.
        height = horizontal ? std::max(height, child) : height + child + (k > 0 ? StackSpacing : 0);
    }
    return height;
}

// Checks the stack's own keys, then its children, then whether they fit together. An empty or
// malformed array ends the check, as there is nothing to go through.
void checkStack(const QJsonObject& o, int depth, QList<Issue>& issues)
{
    const QJsonValue items = o.value(QStringLiteral("items"));
    if (!isObjectArray(items) || items.toArray().isEmpty()) {
        issues << Issue::error(viewAt(QStringLiteral("items")), QStringLiteral("Required: an array of 1–4 views."),
                               QStringLiteral("e.g. \"items\": [{\"type\":\"progress\",…}, {\"type\":\"stats\",…}]"));
        return;
    }
    const QJsonArray array = items.toArray();
    const qsizetype n = array.size();
    // Nesting is allowed but discouraged, so a stack at any level below the top gets this warning.
    if (depth > 0)
        issues << Issue::warning(O, QStringLiteral("Stacks inside stacks get cramped."),
                                 QStringLiteral("Flatten into one stack, or use \"direction\": \"horizontal\" for the inner row only."));
    if (n > 4)
        issues << Issue::warning(viewAt(QStringLiteral("items")), QStringLiteral("%1 views; only the first 4 are shown.").arg(n),
                                 QStringLiteral("Keep it to 2–3 for readability."));
    const QJsonValue direction = o.value(QStringLiteral("direction"));
    if (direction.isString() && !QStringList{"vertical", "horizontal"}.contains(direction.toString().toLower()))
        issues << Issue::error(viewAt(QStringLiteral("direction")), QStringLiteral("\"%1\" isn't a direction.").arg(direction.toString()),
                               QStringLiteral("Use vertical (default) or horizontal."));
    // Counts the children that want more than a fixed height; used for the crowding test after the
    // loop.
    int tall = 0;
    // Stops at four like the panel does, so mistakes in a fifth view aren't reported; the warning
    // above already says it won't be shown.
    for (qsizetype k = 0; k < std::min<qsizetype>(n, 4); ++k) {
        const QJsonObject view = array.at(k).toObject();
        const QString where = item(QStringLiteral("items"), k);
        // The child's live activity is reported as ignored, yet its contents are still checked,
        // since jsonView runs checkLive at each level.
        if (view.contains(QStringLiteral("liveActivity")))
            issues << Issue::warning(where + QStringLiteral(".liveActivity"), QStringLiteral("Ignored inside a stack."),
                                     QStringLiteral("Put liveActivity on the top-level object."));
        // The location passed here is relative to this stack. If the stack is itself a child, the
        // jsonView call around it adds the rest of the path.
        issues << jsonView(view, where, depth + 1);
        if (QStringList{"list", "chart", "text"}.contains(view.value(QStringLiteral("type")).toString()))
            ++tall;
    }
    const QString exactDirection = direction.isString() ? direction.toString() : QStringLiteral("vertical");
    // Crowding is reported once: either by this rule of thumb or by the height estimate below,
    // never both. The direction is compared as written, so "Vertical" skips this test and is left
    // to the estimate.
    if (exactDirection == QLatin1String("vertical") && n > 2 && tall >= 2) {
        issues << Issue::warning(viewAt(QStringLiteral("items")),
                                 QStringLiteral("Two or more tall views (list/chart/text) plus another view won't all fit in ~200pt."),
                                 QStringLiteral("Keep one tall view, or put views side by side with \"direction\": \"horizontal\"."));
    } else if (depth == 0) {
        if (const int height = leastHeight(o, depth); height > TabContentHeight)
            issues << Issue::warning(viewAt(QStringLiteral("items")),
                                     QStringLiteral("These views need about %1pt of height; the tab shows about %2pt, so the last ones are cut off.")
                                         .arg(height)
                                         .arg(TabContentHeight),
                                     QStringLiteral("Show fewer views, or put some side by side with \"direction\": \"horizontal\"."));
    }
}

// An explicit null means the same as leaving the key out, so a script can switch its live activity
// off without dropping the key.
void checkLive(const QJsonObject& o, QList<Issue>& issues)
{
    const QJsonValue value = o.value(QStringLiteral("liveActivity"));
    if (value.isUndefined() || value.isNull())
        return;
    const QString where = viewAt(QStringLiteral("liveActivity"));
    if (!value.isObject()) {
        issues << Issue::error(where, QStringLiteral("Must be an object or null."),
                               QStringLiteral("e.g. {\"left\":\"bolt\",\"right\":\"3 failing\",\"status\":\"critical\"}"));
        return;
    }
    const QJsonObject live = value.toObject();
    const QJsonValue right = live.value(QStringLiteral("right"));
    const QJsonValue text = live.value(QStringLiteral("text"));
    if (!isScalar(right) && !isScalar(text)) {
        issues << Issue::error(where + QStringLiteral(".right"), QStringLiteral("Required: the short text shown beside the notch."));
    } else {
        // "right" wins and "text" is the fallback, but the issue is placed at ".right" in both
        // cases. Strings are measured and numbers aren't: "3 failing" has 9 characters and passes,
        // while 15 or more are reported.
        const QJsonValue shown = isScalar(right) ? right : text;
        if (shown.isString() && Graphemes::count(shown.toString()) >= 15)
            issues << Issue::warning(where + QStringLiteral(".right"),
                                     QStringLiteral("\"%1\" is long; about 12 characters fit.").arg(shown.toString()));
    }
    // The presence of "left" decides, not its type: if it is there, "icon" isn't looked at, even
    // when "left" holds something other than a string.
    const QJsonValue symbol = live.contains(QStringLiteral("left")) ? live.value(QStringLiteral("left")) : live.value(QStringLiteral("icon"));
    if (symbol.isString() && !symbolKnown(symbol.toString()))
        issues << Issue::error(where + QStringLiteral(".left"), QStringLiteral("\"%1\" isn't an SF Symbol.").arg(symbol.toString()),
                               QStringLiteral("Use an SF Symbol name, e.g. exclamationmark.triangle.fill."));
    checkStatus(live.value(QStringLiteral("status")), where + QStringLiteral(".status"), issues);
}

// Each of the first three tests returns a single issue, because without a known type and an
// acceptable depth there is no telling which keys belong here. Afterwards problems are collected
// and the check goes on.
QList<Issue> viewInner(const QJsonObject& object, int depth)
{
    const QJsonValue typeValue = object.value(QStringLiteral("type"));
    if (!typeValue.isString())
        return {Issue::error(viewAt(QStringLiteral("type")), QStringLiteral("Missing."),
                             QStringLiteral("Add \"type\": one of %1.").arg(viewTypes.join(QStringLiteral(", "))))};
    const QString type = typeValue.toString();
    // The type has to match in case, so "Stat" is refused.
    if (!typeKeys().contains(type))
        return {Issue::error(viewAt(QStringLiteral("type")), QStringLiteral("\"%1\" isn't a view type.").arg(type),
                             QStringLiteral("Use one of: %1.").arg(viewTypes.join(QStringLiteral(", "))))};
    // This has to come before checkStack is reached, as it is what ends the recursion between
    // checkStack and jsonView. The top view has depth 0, so depth 16 is still checked and 17 is
    // refused.
    if (depth > MaxDepth)
        return {Issue::error(O, QStringLiteral("Stacks are nested too deeply."), QStringLiteral("Flatten them into one stack."))};

    QList<Issue> issues;
    if (object.contains(QStringLiteral("actions")))
        issues << actionIssues(object.value(QStringLiteral("actions")), viewAt(QStringLiteral("actions")), 4);
    // The plain list decides which keys are used; the sorted copy is for the message.
    const QStringList uses = typeKeys().value(type);
    QStringList sorted = uses;
    sorted.sort();
    for (const QString& key : object.keys()) {
        if (key == QLatin1String("type") || key == QLatin1String("liveActivity") || key == QLatin1String("actions") || uses.contains(key))
            continue;
        // Unused keys are harmless to the drawing, so they are a warning. For a stat, "unit" is
        // reported with the hint that it uses label, status and value.
        issues << Issue::warning(viewAt(key), QStringLiteral("Ignored by the %1 view.").arg(type),
                                 QStringLiteral("%1 uses: %2, plus liveActivity.").arg(type, sorted.join(QStringLiteral(", "))));
    }
    if (type == QLatin1String("stat"))
        checkStat(object, issues);
    else if (type == QLatin1String("progress") || type == QLatin1String("gauge"))
        checkProgress(object, issues);
    else if (type == QLatin1String("stats"))
        checkStats(object, issues);
    else if (type == QLatin1String("list"))
        checkList(object, issues);
    else if (type == QLatin1String("text") || type == QLatin1String("markdown"))
        checkText(object, issues);
    else if (type == QLatin1String("chart"))
        checkChart(object, issues);
    else
        checkStack(object, depth, issues);
    checkLive(object, issues);
    return issues;
}

} // namespace

// Checks one view and puts its issues at the given location. The top-level view passes "output"
// itself and needs no change.
QList<Issue> jsonView(const QJsonObject& object, const QString& location, int depth)
{
    QList<Issue> issues = viewInner(object, depth);
    if (location == O)
        return issues;
    // Swaps the leading "output" for the real location. Writing / for Sep, a bad value in the
    // first view of a nested stack starts as "output/value", becomes "output/items[0]/value" in
    // the inner call, and "output/items[1]/items[0]/value" if that stack is the second view of the
    // outer one.
    for (Issue& issue : issues)
        issue.at = location + issue.at.mid(O.size());
    return issues;
}

// Used for the buttons of a whole view and of a single list row, which differ in the location and
// in how many are shown. An empty array gives no issues.
QList<Issue> actionIssues(const QJsonValue& value, const QString& location, int max)
{
    if (!isObjectArray(value))
        return {Issue::error(location, QStringLiteral("Must be an array of {id, title}."),
                             QStringLiteral("e.g. \"actions\": [{\"id\":\"done\",\"title\":\"Done\",\"icon\":\"checkmark\"}]"))};
    static const QRegularExpression simpleWord(QStringLiteral("^[a-zA-Z0-9_.-]+$"));
    const QJsonArray actions = value.toArray();
    QList<Issue> issues;
    // A surplus is just a warning, and the loop below still checks the actions past the limit.
    if (actions.size() > max)
        issues << Issue::warning(location, QStringLiteral("%1 actions; only the first %2 are shown.").arg(actions.size()).arg(max));
    QStringList seen;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const QJsonObject action = actions.at(i).toObject();
        const QString a = QStringLiteral("%1[%2]").arg(location).arg(i);
        const QJsonValue id = action.value(QStringLiteral("id"));
        if (!id.isString() || id.toString().isEmpty()) {
            issues << Issue::error(a + QStringLiteral(".id"), QStringLiteral("Required: your script receives it as $BRASK_ACTION."),
                                   QStringLiteral("e.g. \"id\": \"merge\""));
            // Without an id the rest of this action isn't checked, and nothing is added to the ids
            // seen. Two actions that both lack an id are therefore two errors and not a duplicate.
            continue;
        }
        const QString text = id.toString();
        if (!simpleWord.match(text).hasMatch())
            issues << Issue::error(a + QStringLiteral(".id"),
                                   QStringLiteral("\"%1\" should be a simple word (letters, digits, - _ .).").arg(text));
        // The comparison is exact, so "Done" and "done" are different ids. An id used three times
        // is reported twice, at its second and third place.
        if (seen.contains(text))
            issues << Issue::warning(a + QStringLiteral(".id"), QStringLiteral("Duplicate id \"%1\".").arg(text));
        // Remembered even if it failed the simple-word test, so a repeated bad id is reported as a
        // duplicate too.
        seen << text;
        if (!action.value(QStringLiteral("title")).isString())
            issues << Issue::error(a + QStringLiteral(".title"), QStringLiteral("Required: the button label."));
        const QJsonValue icon = action.value(QStringLiteral("icon"));
        if (icon.isString() && !symbolKnown(icon.toString()))
            issues << Issue::error(a + QStringLiteral(".icon"), QStringLiteral("\"%1\" isn't an SF Symbol.").arg(icon.toString()));
        const QJsonValue style = action.value(QStringLiteral("style"));
        if (style.isString() && style.toString() != QLatin1String("destructive"))
            issues << Issue::warning(a + QStringLiteral(".style"), QStringLiteral("Only \"destructive\" is supported."));
    }
    return issues;
}

} // namespace Validator
