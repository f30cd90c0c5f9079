// The frames every video action keeps, from sources without sound (MediaFrames.h).

#include "MediaFrames.h"
#include "TestHome.h"

class TestMediaFrames : public QObject {
    Q_OBJECT

    MediaFrames m_frames;

private slots:
    void initTestCase() { ActionsFixture::moveTemporaryFolder(); }
    void videoKeepsEveryFrame_data() { MediaFrames::rows(false); }
    void videoKeepsEveryFrame() { m_frames.check(); }
};

HALVANE_TEST_MAIN(TestMediaFrames)
#include "tst_mediaframes.moc"
