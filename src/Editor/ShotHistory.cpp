#include "Editor/ShotDocument.h"

// Undo keeps whole snapshots: every published change restarts a quiet timer, and when it runs
// out the document compares its snapshot with the last recorded one. A burst of changes (a
// dragged slider, a typed headline) is one step.

ShotDocument::State ShotDocument::state() const
{
    return State{m_crop, m_annotations, m_texts, m_preset, m_customSize, m_background, m_padding,
                 m_radius, m_shadow, m_windowFrame, m_scale, m_tilt, m_placement};
}

void ShotDocument::setStacks(QList<State> undo, QList<State> redo)
{
    const bool couldUndo = canUndo(), couldRedo = canRedo();
    m_undo = std::move(undo);
    m_redo = std::move(redo);
    if (couldUndo != canUndo())
        emit canUndoChanged();
    if (couldRedo != canRedo())
        emit canRedoChanged();
}

void ShotDocument::setRestoring()
{
    m_restoring = true;
    QTimer::singleShot(0, this, [this] { m_restoring = false; });
}

void ShotDocument::recordIfChanged()
{
    if (!m_options.recordAndSave || m_restoring || !m_lastState)
        return;
    const State s = state();
    if (s == *m_lastState)
        return;
    QList<State> undo = m_undo;
    if (undo.size() >= undoLimit)
        undo.removeFirst();
    undo.append(*m_lastState);
    m_lastState = s;
    setStacks(std::move(undo), {});
    saveStyle();
}

void ShotDocument::undo()
{
    // A change still waiting for its quiet moment becomes a step of its own, and is undone.
    if (m_recorder && m_recorder->isActive())
        m_recorder->stop();
    recordIfChanged();
    if (m_undo.isEmpty())
        return;
    QList<State> undo = m_undo;
    const State previous = undo.takeLast();
    QList<State> redo = m_redo;
    redo.append(state());
    apply(previous);
    setStacks(std::move(undo), std::move(redo));
}

void ShotDocument::redo()
{
    if (m_redo.isEmpty())
        return;
    QList<State> redo = m_redo;
    const State next = redo.takeLast();
    QList<State> undo = m_undo;
    undo.append(state()); // redo's push isn't held to the limit
    apply(next);
    setStacks(std::move(undo), std::move(redo));
}

void ShotDocument::apply(const State& s)
{
    m_restoring = true;
    setCrop(s.crop);
    setAnnotations(s.annotations);
    setTexts(s.texts);
    setPreset(s.preset);
    setCustomSize(s.customSize);
    setBackground(s.background);
    setPadding(s.padding);
    setRadius(s.radius);
    setShadow(s.shadow);
    setWindowFrame(s.windowFrame);
    setScale(s.scale);
    setTilt(s.tilt);
    setPlacement(s.placement);
    if (!m_selection.isNull() && !selected())
        setSelection({});
    m_lastState = s;
    setRestoring();
}
