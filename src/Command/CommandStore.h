#pragma once

#include "Command/CommandCatalog.h"
#include "Command/CommandItem.h"
#include "Command/CommandRanking.h"
#include "Command/CommandResultList.h"
#include "Notch/CommandBar.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class CommandHost;
class Defaults;
class CurrencyConversion;

// The command bar of the open notch: whether it shows, what the user typed, and the ranked
// entries for it. While it is open the open notch shows the bar in place of its tabs. Every
// assignment of the query rebuilds the list from the application's live stores (through the
// host), scores it, adds the boost of what the user ran often and lately, and puts the answer to
// a sum or a conversion in front. Running an entry remembers it, closes the bar, then runs it.
class CommandStore : public QObject, public CommandBar {
    Q_OBJECT
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(CommandResultList* rows READ rows CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY resultsChanged)

public:
    // The running application, or none (then the catalogue is empty).
    using HostSource = std::function<CommandHost*()>;
    using Clock = std::function<QDateTime()>;

    // Keeps how often each command was chosen in `defaults`.
    explicit CommandStore(Defaults& defaults, HostSource host = {}, Clock clock = {}, QObject* parent = nullptr);
    ~CommandStore() override;

    bool isOpen() const override { return m_isOpen; }
    QString query() const override { return m_query; }
    // Every assignment re-ranks, even an unchanged text (the catalogue may have moved on).
    void setQuery(const QString& query) override;
    int selected() const { return m_selected; }
    void setSelected(int index);

    const QList<CommandItem>& results() const;
    int count() const { return int(results().size()); }
    CommandResultList* rows() const { return m_rows; }
    const std::optional<CommandItem>& answer() const { return m_answer; }

    // Shows the bar with `query` typed, the first result selected.
    Q_INVOKABLE void open(const QString& query) override;
    // Hides the bar, empties the query and stops a pending conversion; every way of closing the
    // bar goes through here.
    Q_INVOKABLE void close() override;
    Q_INVOKABLE void toggle();
    // Moves the highlight by `step`, wrapping at both ends.
    Q_INVOKABLE void move(int step);
    // Runs the highlighted entry; nothing at all when there is none.
    Q_INVOKABLE void runSelected();
    Q_INVOKABLE void runAt(int index);
    void run(const CommandItem& item);
    // Re-ranks the results for the current query.
    virtual void refresh();

signals:
    void isOpenChanged();
    void queryChanged();
    void selectedChanged();
    void resultsChanged();
    void refreshed();

protected:
    // Cancels a conversion still running for the last query.
    virtual void cancelPending();

private:
    void updateAnswer(const QString& q);
    CommandItem answerItem(const QString& text, const QString& q) const;
    void answerArrived(const QString& text, const QString& q);
    void copyAnswer(const QString& text) const;
    void remember(const QString& id);
    double nowSeconds() const;
    CommandRanking::Usage usage() const;

    HostSource m_host;
    Clock m_clock;
    Defaults& m_defaults;
    bool m_isOpen = false;
    QString m_query;
    int m_selected = 0;
    CommandResultList* m_rows;
    std::optional<CommandItem> m_answer;
    QPointer<CurrencyConversion> m_conversion;
    CommandRanking::PreparedCache m_prepared;
    CommandCatalog::ContentMemo m_content;
};
