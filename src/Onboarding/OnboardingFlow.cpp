/*
 * Drives the welcome steps and holds the chosen packs until they are applied. Moves end in go,
 * which records the direction and announces the step. Choices change only the set held here; next
 * on step 1 and finish write them out through the session's notch model and the settings.
 */
#include "Onboarding/OnboardingFlow.h"

#include "Onboarding/OnboardingSession.h"
#include "Support/Defaults.h"
#include "Support/Settings/OnboardingSettings.h"

OnboardingFlow::OnboardingFlow(Defaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_packs(Packs::saved(defaults))
{
    // With no recognised pack saved, the flow starts with one chosen, so step 1 can be continued
    // at once. The set can still be emptied later by toggle or setPacks.
    if (m_packs.empty())
        m_packs = {Pack::Everyday};
}

void OnboardingFlow::setSession(OnboardingSession* session)
{
    if (m_session == session)
        return;
    m_session = session;
    emit sessionChanged();
}

void OnboardingFlow::setPacks(const QStringList& raws)
{
    const PackSet packs = Packs::fromRawList(raws);
    if (packs == m_packs)
        return;
    m_packs = packs;
    emit packsChanged();
    // canContinue notifies through tintChanged, so a change of packs must emit both signals.
    emit tintChanged();
}

QStringList OnboardingFlow::chosenTabs() const
{
    QStringList keys;
    for (const NotchTab& tab : Packs::tabsFor(m_packs))
        keys << tab.key();
    return keys;
}

QStringList OnboardingFlow::wallpaperNames() const
{
    QStringList names;
    for (const QColor& c : wallpaper())
        names << c.name(QColor::HexArgb);
    return names;
}

QColor OnboardingFlow::tint() const { return m_step == 1 ? Packs::stepTint(m_packs) : Packs::purple(); }

QStringList OnboardingFlow::allPacks()
{
    QStringList raws;
    for (Pack pack : Packs::all())
        raws << Packs::raw(pack);
    return raws;
}

PackInfo OnboardingFlow::info(const QString& raw)
{
    const auto pack = Packs::fromRaw(raw);
    if (!pack)
        return {};
    PackInfo info{raw, Packs::title(*pack), Packs::subtitle(*pack), Packs::symbol(*pack), Packs::tint(*pack), {}};
    for (const NotchTab& tab : Packs::tabs(*pack))
        info.tabKeys << tab.key();
    return info;
}

bool OnboardingFlow::has(const QString& raw) const
{
    const auto pack = Packs::fromRaw(raw);
    return pack && m_packs.count(*pack);
}

void OnboardingFlow::toggle(const QString& raw)
{
    const auto pack = Packs::fromRaw(raw);
    if (!pack)
        return;
    // erase returns how many it removed; zero means the pack wasn't chosen, so it is added.
    if (!m_packs.erase(*pack))
        m_packs.insert(*pack);
    emit packsChanged();
    emit tintChanged();
}

void OnboardingFlow::next()
{
    if (!canContinue())
        return;
    if (m_step == 1)
        applyPacks();
    go(std::min(m_step + 1, kLastStep));
}

// Takes the index as given, with no range check; next, back and dotTapped keep theirs within the
// steps.
void OnboardingFlow::go(int index)
{
    // Compared before the step is overwritten, and set before the signal that both properties
    // share.
    m_forward = m_step < index;
    m_step = index;
    emit stepChanged();
    emit tintChanged();
}

void OnboardingFlow::back()
{
    // There is no way back from step 0 or from the last step.
    if (m_step >= 1 && m_step < kLastStep)
        go(m_step - 1);
}

void OnboardingFlow::dotTapped(int index)
{
    if (index >= 0 && index < m_step)
        go(index);
}

void OnboardingFlow::finish(bool openNotch)
{
    applyPacks();
    m_defaults.set(Settings::onboarded, true);
    emit closeRequested();
    // The opening is delayed by the session's timer, so it doesn't depend on this flow staying
    // alive.
    if (openNotch && m_session)
        m_session->openNotchSoon();
}

void OnboardingFlow::closed() { m_defaults.set(Settings::onboarded, true); }

void OnboardingFlow::applyPacks()
{
    // Without a session the choice isn't stored either, because Packs::apply does both jobs.
    if (m_session)
        Packs::apply(m_packs, m_session->model(), m_defaults);
}
