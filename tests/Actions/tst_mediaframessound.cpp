// The frames every video action keeps, from sources with sound (MediaFrames.h).

#include "MediaFrames.h"
#include "TestHome.h"

class TestMediaFramesSound : public QObject {
    Q_OBJECT

    MediaFrames m_frames;

private slots:
    void initTestCase() { ActionsFixture::moveTemporaryFolder(); }
    void videoKeepsEveryFrame_data() { MediaFrames::rows(true); }
    void videoKeepsEveryFrame() { m_frames.check(); }
};

HALVANE_TEST_MAIN(TestMediaFramesSound)
#include "tst_mediaframessound.moc"
