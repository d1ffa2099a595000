/*
 * Checks the clipboard controller from both sides: what it writes is read back through Qt's
 * clipboard, and what Qt puts there is read through the controller. Data moves inside a bracket of
 * Open and Close, where Open(false) starts from an empty clipboard and Open(true) keeps the
 * contents, while size and availability can be asked at any time. The tests share one controller,
 * one format table and the system clipboard, so the fixture closes and clears around each of its
 * tests. The last test needs no clipboard and checks only the mapping between format names, ids
 * and MIME types.
 */
#include "platform/WQNClipboardController.h"

#include "framework/QNClpBrdFormatManager.h"
#include "platform/QNClipboardMime.h"
#include "platform/QNDib.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

#include <cstring>

namespace clipboard_test {

// The program's own format, registered once per process as the workspace document does.
std::uint32_t TaskFormat()
{
    static const std::uint32_t id = GetClipboardFormatManager()->RegisterFormat(u"CBF_GT_TASK");
    return id;
}

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        QGuiApplication::clipboard()->clear();
        m_task = TaskFormat();
    }

    void TearDown() override
    {
        // Some tests end with the bracket still open, and a failed ASSERT can leave one too. The
        // controller is shared and refuses a second Open, so without this the next test would fail
        // at its first one.
        m_controller.Close();
        QGuiApplication::clipboard()->clear();
    }

    // Puts data on the clipboard as another program would.
    static void Offer(std::initializer_list<std::pair<QString, QByteArray>> formats, const QImage& image = {})
    {
        auto data = std::make_unique<QMimeData>();
        for (const auto& [mime, bytes] : formats)
            data->setData(mime, bytes);
        if (!image.isNull())
            data->setImageData(image);
        // The clipboard takes ownership of the data object, hence the release.
        QGuiApplication::clipboard()->setMimeData(data.release());
    }

    CQNClipboardController& m_controller = InstallClipboardController();
    const CQNClpBrdFormatManager& m_table = *GetClipboardFormatManager();
    // These ids are read from m_table during construction, so they must stay declared after it.
    const std::uint32_t m_text = m_table.GetTextFormat();
    const std::uint32_t m_image = m_table.GetImageFormat();
    const std::uint32_t m_rtf = m_table.GetRtfFormat();
    std::uint32_t m_task = 0;
};

TEST_F(Clipboard, InstallsTheProcessController)
{
    EXPECT_EQ(GetClipboardController(), &m_controller);
}

TEST_F(Clipboard, TextIsUtf16WithATerminator)
{
    ASSERT_TRUE(m_controller.Open(false));
    EXPECT_TRUE(m_controller.SetText(u"abc"));
    EXPECT_EQ(m_controller.GetDataSize(m_text), 8u); // three units and a zero
    ASSERT_TRUE(m_controller.Close());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "abc"); // what other programs paste

    ASSERT_TRUE(m_controller.Open(true));
    std::u16string text;
    EXPECT_TRUE(m_controller.GetText(text));
    EXPECT_EQ(text, u"abc");
    char16_t small[2] = {u'x', u'x'};
    // The four bytes of the buffer hold two units, so no terminator arrives and the comparison
    // below has to give the length itself.
    EXPECT_TRUE(m_controller.GetData(m_text, small, sizeof small)); // copies only what fits
    EXPECT_EQ(std::u16string(small, 2), u"ab");
}

TEST_F(Clipboard, TextFromOtherProgramsAndOddBytes)
{
    // The last character lies outside the basic plane and takes two UTF-16 units, so the pair must
    // come through whole.
    QGuiApplication::clipboard()->setText(QString::fromUtf16(u"\u00E9t\u00E9 \U0001F4C5"));
    ASSERT_TRUE(m_controller.Open(true));
    std::u16string text;
    EXPECT_TRUE(m_controller.GetText(text));
    EXPECT_EQ(text, u"\u00E9t\u00E9 \U0001F4C5");
    m_controller.Close();

    // Text set as bytes ends at its first zero unit; an odd last byte is dropped.
    const char bytes[] = {'a', 0, 'b', 0, 0, 0, 'c', 0, 'd'};
    ASSERT_TRUE(m_controller.Open(false));
    // Nine bytes make four whole units, a, b, zero and c, with the d left over; the text stops at
    // the zero, which leaves "ab".
    EXPECT_TRUE(m_controller.SetData(m_text, bytes, sizeof bytes));
    m_controller.Close();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "ab");
}

TEST_F(Clipboard, OwnFormatCarriesLargePayloadsUnchanged)
{
    // A copy of ten thousand tasks is megabytes: no fixed cap on the way.
    std::vector<uint8_t> payload(3u << 20);
    // The shifted term changes the pattern every 512 bytes, so a moved or repeated block would
    // show: byte 0 is 0 while byte 512 is 1.
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = uint8_t(i * 7 + (i >> 9));
    ASSERT_TRUE(m_controller.Open(false));
    EXPECT_TRUE(m_controller.SetData(m_task, payload.data(), payload.size()));
    ASSERT_TRUE(m_controller.Close());
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("application/x-vantrel-cbf-gt-task"));

    EXPECT_TRUE(m_controller.IsFormatAvailable(m_task));
    ASSERT_EQ(m_controller.GetDataSize(m_task), payload.size());
    ASSERT_TRUE(m_controller.Open(true));
    std::vector<uint8_t> back(payload.size());
    EXPECT_TRUE(m_controller.GetData(m_task, back.data(), back.size()));
    EXPECT_EQ(back, payload);
}

TEST_F(Clipboard, ImageGoesAsTopDownDibAndAsAnImage)
{
    TMBMContext image;
    // The second pixel is half transparent, so the comparison at the end also proves that alpha
    // survives the round trip.
    ASSERT_TRUE(image.CreateFromBuffer(2, 1, TM_PF_ARGB32, {0xFF102030u, 0x80FF0000u}));
    ASSERT_TRUE(m_controller.Open(false));
    EXPECT_TRUE(m_controller.SetImage(image));
    ASSERT_TRUE(m_controller.Close());

    // The clipboard owns this object and may replace it when its contents change, so it is read
    // before the controller opens again.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const QByteArray dib = data->data(kQNMimeDib);
    // A 40-byte header and two pixels of four bytes each.
    ASSERT_EQ(dib.size(), 48);
    int32_t height = 0;
    // The height is at offset 8 of the DIB header; a negative value means that the rows run from
    // top to bottom.
    std::memcpy(&height, dib.constData() + 8, 4);
    EXPECT_EQ(height, -1);
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).pixel(0, 0), 0xFF102030u);

    ASSERT_TRUE(m_controller.Open(true));
    std::unique_ptr<TMBMContext> back;
    ASSERT_TRUE(m_controller.GetImage(back));
    EXPECT_EQ(back->GetBits(), image.GetBits());
}

TEST_F(Clipboard, ImagesFromOtherPrograms)
{
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(0xFF00FF00u);
    QGuiApplication::clipboard()->setImage(picture);
    EXPECT_TRUE(m_controller.IsFormatAvailable(m_image));
    ASSERT_TRUE(m_controller.Open(true));
    std::unique_ptr<TMBMContext> image;
    ASSERT_TRUE(m_controller.GetImage(image));
    EXPECT_EQ(image->GetWidth(), 3);
    // The last pixel of the 3 by 2 picture, so both dimensions must have come across.
    EXPECT_EQ(image->GetPixel(2, 1), 0xFF00FF00u);
    m_controller.Close();

    // A clipboard holding only a DIB maps back to the image id.
    TMBMContext one;
    ASSERT_TRUE(one.CreateFromBuffer(1, 1, TM_PF_ARGB32, {0xFF0000FFu}));
    const std::vector<uint8_t> dib = EncodeDib(one);
    Offer({{kQNMimeDib, QByteArray(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size()))}});
    EXPECT_TRUE(m_controller.IsFormatAvailable(m_image));
    // The DIB is reported under the program's image id, so callers need to ask for only one id
    // whichever form was offered.
    EXPECT_EQ(GetOfferedFormats(*QGuiApplication::clipboard()->mimeData()), std::vector<std::uint32_t>{m_image});
    ASSERT_TRUE(m_controller.Open(true));
    ASSERT_TRUE(m_controller.GetImage(image));
    EXPECT_EQ(image->GetPixel(0, 0), 0xFF0000FFu);
    m_controller.Close();

    // A damaged DIB gives no image.
    Offer({{kQNMimeDib, QByteArray("\x28\0\0\0", 4)}});
    // The four bytes offered are just the header's size field, 0x28 or 40, with none of the header
    // it announces.
    ASSERT_TRUE(m_controller.Open(true));
    EXPECT_FALSE(m_controller.GetImage(image));
    EXPECT_EQ(image->GetPixel(0, 0), 0xFF0000FFu); // the earlier one, untouched
}

TEST_F(Clipboard, PriorityFormatFollowsTheCallersOrder)
{
    QImage picture(1, 1, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const std::uint32_t imageThenText[] = {m_image, m_text};
    const std::uint32_t rtfThenTask[] = {m_rtf, m_task};

    Offer({{kQNMimeText, "x"}}, picture);
    // Text is on offer as well, but the image comes first in the caller's list and wins.
    EXPECT_EQ(m_controller.GetPriorityFormat(imageThenText, 2), m_image);
    Offer({{kQNMimeText, "x"}});
    EXPECT_EQ(m_controller.GetPriorityFormat(imageThenText, 2), m_text);
    // The clipboard has text, yet nothing from this list, and the answer is 0 just as for an empty
    // clipboard.
    EXPECT_EQ(m_controller.GetPriorityFormat(rtfThenTask, 2), 0u);
    Offer({{MimeTypeOfFormatName(u"CBF_GT_TASK"), "x"}});
    EXPECT_EQ(m_controller.GetPriorityFormat(rtfThenTask, 2), m_task);
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(m_controller.GetPriorityFormat(imageThenText, 2), 0u);
    EXPECT_EQ(m_controller.GetPriorityFormat(nullptr, 2), 0u);
    EXPECT_EQ(m_controller.CountFormats(), 0);
}

TEST_F(Clipboard, IdsWithoutPlatformFormatsHaveNoData)
{
    Offer({{kQNMimeText, "x"}, {"text/rtf", "{\\rtf1}"}});
    // RTF has an id in the table but no platform format, so it stays unavailable even though
    // text/rtf is on offer; 9999 stands for an id the table doesn't know.
    for (std::uint32_t id : {m_rtf, 9999u}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(m_controller.IsFormatAvailable(id));
        EXPECT_EQ(m_controller.GetDataSize(id), 0u);
        ASSERT_TRUE(m_controller.Open(false));
        char buffer[4];
        EXPECT_FALSE(m_controller.SetData(id, "abc", 3));
        EXPECT_FALSE(m_controller.GetData(id, buffer, sizeof buffer));
        m_controller.Close();
    }
}

TEST_F(Clipboard, DataOperationsNeedTheBracket)
{
    QGuiApplication::clipboard()->setText("kept");
    TMBMContext image;
    ASSERT_TRUE(image.Create(1, 1));
    std::unique_ptr<TMBMContext> out;
    std::u16string text;
    char buffer[8];
    // No bracket is open yet: each operation up to GetText must refuse, and the text put there by
    // Qt must survive.
    EXPECT_FALSE(m_controller.Empty());
    EXPECT_FALSE(m_controller.SetText(u"x"));
    EXPECT_FALSE(m_controller.SetData(m_task, "x", 1));
    EXPECT_FALSE(m_controller.SetImage(image));
    EXPECT_FALSE(m_controller.GetImage(out));
    EXPECT_FALSE(m_controller.GetData(m_text, buffer, sizeof buffer));
    EXPECT_FALSE(m_controller.GetText(text));
    EXPECT_TRUE(m_controller.Close()); // nothing open: nothing to fail
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");

    // The queries need no bracket.
    EXPECT_TRUE(m_controller.IsFormatAvailable(m_text));
    // Four letters and the terminator, two bytes each.
    EXPECT_EQ(m_controller.GetDataSize(m_text), 10u);

    ASSERT_TRUE(m_controller.Open(true));
    // Brackets don't nest: a second Open fails and the first one stays in force.
    EXPECT_FALSE(m_controller.Open(true));
    EXPECT_FALSE(m_controller.SetData(m_task, nullptr, 1));
    EXPECT_FALSE(m_controller.SetData(m_task, "x", 0));
    EXPECT_FALSE(m_controller.GetData(m_text, nullptr, 8));
}

TEST_F(Clipboard, OpeningWithoutKeepReplacesTheClipboard)
{
    QGuiApplication::clipboard()->setText("old");
    ASSERT_TRUE(m_controller.Open(false));
    EXPECT_FALSE(m_controller.IsFormatAvailable(m_text)); // emptied for this bracket
    m_controller.Close();
    // Nothing was set inside the bracket, so closing it leaves the clipboard empty and doesn't
    // bring "old" back.
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasText());

    // Keep adds to what is there.
    QGuiApplication::clipboard()->setText("old");
    ASSERT_TRUE(m_controller.Open(true));
    EXPECT_TRUE(m_controller.SetData(m_task, "rec", 3));
    EXPECT_TRUE(m_controller.IsFormatAvailable(m_task));
    m_controller.Close();
    // Adding the record must carry the other program's text along, so both formats are there after
    // Close.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "old");
    EXPECT_TRUE(m_controller.IsFormatAvailable(m_task));

    ASSERT_TRUE(m_controller.Open(true));
    EXPECT_TRUE(m_controller.Empty());
    m_controller.Close();
    EXPECT_EQ(m_controller.CountFormats(), 0);
}

TEST_F(Clipboard, ReadsInsideABracketAreCached)
{
    QGuiApplication::clipboard()->setText("abc");
    ASSERT_TRUE(m_controller.Open(true));
    EXPECT_EQ(m_controller.GetDataSize(m_text), 8u);
    // Changes the clipboard behind the open bracket. The size must stay 8, so that a buffer sized
    // by GetDataSize still fits the GetData that follows.
    QGuiApplication::clipboard()->setText("longer text");
    EXPECT_EQ(m_controller.GetDataSize(m_text), 8u);
    m_controller.Close();
    // With the bracket closed the query sees the new text: eleven characters and the terminator
    // make 24 bytes.
    EXPECT_EQ(m_controller.GetDataSize(m_text), 24u);
}

TEST(ClipboardMime, FormatNamesMapToMimeTypesAndBack)
{
    CQNClpBrdFormatManager& table = *GetClipboardFormatManager();
    // Must run before the odd name is registered: the table expects that name at task + 1, which
    // holds only if CBF_GT_TASK came directly before it.
    TaskFormat();
    table.RegisterFormat(u"Odd name/\u00E9");
    // The mapping functions work with platform ids, not with the id RegisterFormat returns, so the
    // first platform id is looked up here.
    const std::uint32_t task = table.GetWindowsFormats(TaskFormat()).front();
    const struct {
        const char* name;
        QString mime;
        std::uint32_t format;
    } cases[] = {
        {"OwnFormat", "application/x-vantrel-cbf-gt-task", task},
        {"Escaped", "application/x-vantrel-odd%20name%2F%C3%A9", task + 1},
        {"Text", "text/plain", QN_CF_UNICODETEXT},
        {"TextWithCharset", "text/plain;charset=utf-8", QN_CF_UNICODETEXT},
        {"Png", "image/png", QN_CF_BITMAP},
        {"Dib", "application/x-vantrel-dib", QN_CF_DIB},
        {"Unregistered", "application/x-vantrel-cbf-gt-nothing", 0},
        {"Foreign", "application/x-other", 0},
        {"Rtf", "text/rtf", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlatformFormatOfMimeType(c.mime), c.format);
    }
    EXPECT_EQ(MimeTypeOfFormatName(u"CBF_GT_TASK"), "application/x-vantrel-cbf-gt-task");
    EXPECT_EQ(MimeTypeOfPlatformFormat(task), "application/x-vantrel-cbf-gt-task");
    // A platform format without a MIME type gives an empty string.
    EXPECT_EQ(MimeTypeOfPlatformFormat(QN_CF_ENHMETAFILE), QString());
}

} // namespace clipboard_test
