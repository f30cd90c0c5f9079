#pragma once

#include <QObject>
#include <QStringList>

// The shape of one stage of the miniature notch.
struct MiniStageGeometry {
    Q_GADGET
    Q_PROPERTY(double width MEMBER width CONSTANT)
    Q_PROPERTY(double height MEMBER height CONSTANT)
    Q_PROPERTY(double topRadius MEMBER topRadius CONSTANT)
    Q_PROPERTY(double bottomRadius MEMBER bottomRadius CONSTANT)
    Q_PROPERTY(double shadow MEMBER shadow CONSTANT)
    Q_PROPERTY(double contentWidth MEMBER contentWidth CONSTANT)
public:
    double width = 0;
    double height = 0;
    double topRadius = 0;
    double bottomRadius = 0;
    double shadow = 0;
    double contentWidth = 0;
    bool operator==(const MiniStageGeometry&) const = default;
};

// The miniature notch's stages and what each one draws: the shape's size, radii and shadow, the
// content's identity, and which tabs its bar shows. The views bind to these; nothing here moves.
class MiniNotchStages final : public QObject {
    Q_OBJECT
public:
    enum class Stage { Open,
                       Idle,
                       Music,
                       Drop,
                       Alert,
                       Opened };
    Q_ENUM(Stage)

    static constexpr int kBarLimit = 9;

    explicit MiniNotchStages(QObject* parent = nullptr);

    Q_INVOKABLE static MiniStageGeometry geometry(MiniNotchStages::Stage stage);
    // The content's identity: a change of it replaces the content with the stage transition.
    Q_INVOKABLE static QString stageKey(MiniNotchStages::Stage stage, const QStringList& tabKeys = {});
    // The tabs the bar shows: the first nine.
    Q_INVOKABLE static QStringList barTabs(const QStringList& tabKeys);
    // The position drawn selected among the shown tabs: the highlight's, the first with no
    // highlight, none (-1) for a highlight that isn't shown.
    Q_INVOKABLE static int highlightIndex(const QStringList& shownKeys, const QString& highlightKey);
};
