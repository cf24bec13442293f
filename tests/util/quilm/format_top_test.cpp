/*
 * Feeds short Quilm texts to v3d_UtilQlmReadFormatTop and checks which data chunks reach the
 * callback and what is reported. ReadTop opens a text reader, collects one value per callback and
 * turns the recorded errors into "code:argument" strings for the table to compare.
 */
#include "util/quilm/format_top.h"

#include <string>
#include <vector>

#include "util/quilm/byte_stream.h"
#include "util/quilm/load_store.h"
#include "util/stream/msg_recorder.h"

namespace {

constexpr v3d_UtilMsgDef kWrong{"test.wrong", "[0:]Found format \"[2]\" instead of \"[1]\"."};
constexpr v3d_UtilMsgDef kMissing{"test.missing", "[0:]No format \"[1]\" found."};

struct Outcome {
    std::vector<int> values;  // the "x" of each data chunk that was read
    std::vector<std::string> reports;
};

Outcome ReadTop(std::string_view text) {
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CUtilQlmSeqRead> reader =
        v3d_UtilQlmOpenSeqRead(rec.Handler(), "caller", MakeByteStream(text).Get(), false);
    Outcome out;
    v3d_UtilQlmReadFormatTop(*reader, rec.Handler(), "file", "kind_1x0", {kWrong, kMissing}, [&] {
        // Stays -1 if a data chunk has no "x". Each BeginField needs its EndField, also for fields
        // left unread: in { y 2 x 5 } it passes over y, and 5 is returned.
        int x = -1;
        while (reader->HasRemainField()) {
            if (reader->BeginField() == "x") x = reader->ReadInt();
            reader->EndField();
        }
        out.values.push_back(x);
    });
    reader->Finish();
    for (const auto& e : rec.errors) {
        // Argument 2 is the format found. It is empty if data came before any format, hence
        // "test.wrong:".
        out.reports.push_back(std::string(e.msg.m_Code.View()) + ":" + std::string(e.msg.GetArg(2).View()));
    }
    return out;
}

}  // namespace

TEST(QlmFormatTopTest, ReadsDataOnlyAfterItsOwnFormat) {
    const struct {
        const char* text;
        std::vector<int> values;
        std::vector<std::string> reports;
    } cases[] = {
        {"format \"kind_1x0\" data { x 4 }", {4}, {}},
        {"other 1 format \"kind_1x0\" skipped { x 9 } data { y 2 x 5 }", {5}, {}},
        {"format \"kind_1x0\" data { x 1 } data { x 2 }", {1, 2}, {}},
        {"format \"kind_1x0\" data 3", {}, {}},
        {"format \"kind_2x0\" data { x 4 }", {}, {"test.wrong:kind_2x0"}},
        {"data { x 4 } format \"kind_1x0\"", {}, {"test.wrong:"}},
        {"data { x 4 }", {}, {"test.wrong:", "test.missing:"}},
        {"format \"kind_1x0\"", {}, {}},
        {"", {}, {"test.missing:"}},
    };
    // Data without any format gives two reports: wrong at the data, missing at the end.
    for (const auto& c : cases) {
        const Outcome got = ReadTop(c.text);
        EXPECT_EQ(got.values, c.values) << c.text;
        EXPECT_EQ(got.reports, c.reports) << c.text;
    }
}
