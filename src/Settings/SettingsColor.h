#pragma once

#include <QColor>
#include <QObject>

class QPalette;

// The settings window's palette: seven colours with a light and a dark value each, plus the tones
// of a status pill. The dark values apply while the application palette's window colour is dark
// (lightness below 128), and every colour follows a change of that palette by itself.
class SettingsColor : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QColor card READ card NOTIFY changed)
    Q_PROPERTY(QColor border READ border NOTIFY changed)
    Q_PROPERTY(QColor keycap READ keycap NOTIFY changed)
    Q_PROPERTY(QColor keycapBorder READ keycapBorder NOTIFY changed)
    Q_PROPERTY(QColor green READ green NOTIFY changed)
    Q_PROPERTY(QColor amber READ amber NOTIFY changed)
    Q_PROPERTY(QColor red READ red NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor neutral READ neutral NOTIFY changed)
    // The palette's text in its three strengths, and the window behind it.
    Q_PROPERTY(QColor text READ text NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY changed)
    Q_PROPERTY(QColor window READ window NOTIFY changed)
public:
    enum class Tone { Green,
                      Amber,
                      Red,
                      Accent,
                      Neutral };
    Q_ENUM(Tone)

    explicit SettingsColor(QObject* parent = nullptr);

    static bool isDark(const QPalette& palette);

    bool dark() const { return m_dark; }
    QColor card() const;
    QColor border() const;
    QColor keycap() const;
    QColor keycapBorder() const;
    QColor green() const;
    QColor amber() const;
    QColor red() const;
    QColor accent() const; // the palette's highlight
    QColor neutral() const; // the palette's placeholder text
    QColor text() const;
    QColor secondary() const;
    QColor tertiary() const;
    QColor window() const;
    Q_INVOKABLE QColor tone(SettingsColor::Tone tone) const;

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    bool m_dark = false;
};
