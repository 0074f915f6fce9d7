// The audio and subtitle track queues: adding tracks with their checks, the
// row texts and list entries, the source bookkeeping and input numbers
// (interleaved sources and muxing jobs included), removing and renumbering,
// clearing, and the context menus.
#include "jobqueuefixture.h"

#include "engine/stores.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSpinBox>

using namespace jobqueue;

namespace {
// One stream of a made-up source. The language goes into the row text when no language is chosen,
// and the codec is what a copied track's row ends with: {"ger", "aac"} as the first row reads
// "Track 1 - ger - aac".
struct Stream
{
    QString language;
    QString codec;
};

// Every stream number of the per-source lists, in the order the builders
// walk them.
QList<int> walkOrder(const QVariantList &sourceStreams)
{
    // An outer entry holds the stream numbers of one source as text, so {{"1", "0"}, {"0"}}
    // flattens to 1, 0, 0. Which source a number came from is lost here, so callers that care
    // compare the files as well.
    QList<int> streams;
    for (const QVariant &entry : sourceStreams) {
        for (const QString &s : entry.toStringList())
            streams << s.toInt();
    }
    return streams;
}
} // namespace

// Qt Test runs init() before and cleanup() after every test and every data row, so no row of a
// table sees tracks queued by the row before it. A slot whose name ends in _data fills the table
// for the slot of the same name without that ending.
class TestTrackQueues : public QObject, private Session
{
    Q_OBJECT
private:
    // Writes a real file, because an add refuses a path that is not on disk. Tests that want a
    // missing file build the path by hand and do not go through here.
    QString file(const QString &name) { return writeFile(home->path() + QLatin1Char('/') + name); }

    // An audio source as its probe leaves it: the streams in the store and
    // in the selector, the path in the source box.
    void loadAudio(const QString &path, const QList<Stream> &streams)
    {
        // Store and selector are both emptied first, so a second call replaces the source and does
        // not append to it. Rows already queued stay as they are, which lets a test load A, B and
        // A again with an add after each.
        clearAudioStreams();
        w->ui->SelectedAudioDD->clear();
        for (int i = 0; i < streams.size(); ++i) {
            // Count, language, codec and selector entry grow together, so index i means the same
            // stream in the store and in the selector.
            incAudioStreamCount();
            addAudioStreamLanguage(streams[i].language);
            addAudioStreamCodec(streams[i].codec);
            w->ui->SelectedAudioDD->addItem(QStringLiteral("T%1 - (%2)").arg(i + 1).arg(streams[i].language));
        }
        // With an empty stream list the loop above does nothing and this line still names the
        // file: a valid source that has no stream to choose.
        w->ui->AudioSourceTxtBox->setText(path);
    }
    // Works like loadAudio on a store and selector of its own, so an audio and a subtitle source
    // can be loaded side by side, even from one file.
    void loadSubtitles(const QString &path, const QList<Stream> &streams)
    {
        clearSubtitleStreams();
        w->ui->SelectedSubtitleDD->clear();
        for (int i = 0; i < streams.size(); ++i) {
            incSubtitleStreamCount();
            addSubtitleStreamLanguage(streams[i].language);
            addSubtitleStreamCodec(streams[i].codec);
            w->ui->SelectedSubtitleDD->addItem(QStringLiteral("T%1").arg(i + 1));
        }
        w->ui->SubSourceTxtBox->setText(path);
    }
    void addAudio(int stream)
    {
        // An index of -1 leaves a combo box without a current entry, which is how refusedAdds asks
        // for an add with no stream chosen.
        w->ui->SelectedAudioDD->setCurrentIndex(stream);
        // True here means that the slot ran, not that a track was queued: refused adds pass this
        // line too, and are told apart by the message boxes and the row count. On failure QVERIFY
        // leaves this helper but not the test that called it.
        QVERIFY(call("addAudioJob"));
    }
    void addSubtitle(int stream)
    {
        // The index may lie beyond the streams of the store as long as the selector has such an
        // entry; streamOutsideTheStoreIsRefused uses that.
        w->ui->SelectedSubtitleDD->setCurrentIndex(stream);
        QVERIFY(call("addSubtitleJob"));
    }
    void removeAudio(int row)
    {
        // The removal takes its row from this field, which opening the context menu normally
        // fills. Setting it by hand leaves the menu out and allows rows that do not exist, such as
        // 4 or -1.
        w->audioMenuRow = row;
        QVERIFY(call("removeAudioClick"));
    }
    void removeSubtitle(int row)
    {
        w->subtitleMenuRow = row;
        QVERIFY(call("removeSubtitleClick"));
    }
    // Reads column 0 of each row directly, so every row must have an item there.
    QStringList rows(QTableWidget *table) const
    {
        QStringList texts;
        for (int r = 0; r < table->rowCount(); ++r)
            texts << table->item(r, 0)->text();
        return texts;
    }
    // Every audio list has one entry per row.
    QString audioOutOfStep() const
    {
        // The result is a text and not a check made in place: the caller compares it with an empty
        // QString, so a mismatch ends the test itself and prints which rule was broken.
        const int n = w->ui->AudioQueue->rowCount();
        // The last size is the flattened stream count, not the number of sources. Two rows from
        // one file make a single source entry with two streams, and it is the 2 that has to match
        // the rows.
        const QList<qsizetype> sizes{
            w->audioTrackInputs->size(), w->audioTrackTitles->size(),
            w->audioTrackHasTitle->size(), w->audioTrackLanguages->size(),
            w->audioTrackHasLanguage->size(), w->audioTrackEncode->size(),
            w->audioTrackCodecs->size(), w->audioTrackBitrates->size(),
            w->audioTrackQualities->size(), w->audioTrackDownmix->size(),
            w->audioTrackFiles.size(), w->audioTrackStreams.size(),
            qsizetype(walkOrder(w->audioSourceStreams).size())};
        for (qsizetype s : sizes) {
            if (s != n)
                return QStringLiteral("an audio list differs from the %1 rows").arg(n);
        }
        // These two lists go by source entry and not by row, so they are compared with each other
        // and not with n. Rows from A, B, A make three entries, two rows from A alone make one.
        if (w->audioSourceFiles->size() != w->audioSourceStreams.size())
            return QStringLiteral("source files and stream lists differ");
        // Equal sizes are not enough. Rows holding streams 1, 0 and a walk giving 0, 1 have the
        // same length, yet the title and language of one row would go to the stream of the other.
        if (walkOrder(w->audioSourceStreams) != w->audioTrackStreams)
            return QStringLiteral("walk order differs from row order");
        return QString();
    }

private slots:
    void init() { open(); }
    void cleanup() { close(); }

    // ---- refusals ----

    void refusedAdds_data()
    {
        QTest::addColumn<QString>("source"); // "" empty, "missing", "file"
        QTest::addColumn<int>("queued");
        QTest::addColumn<bool>("noStreams");
        QTest::addColumn<QString>("message");
        const QString full = QStringLiteral(
            "Only up to 8 audio output streams are supported for custom audio configurations.");
        // clang-format off
        QTest::newRow("no source, table full") << "" << 8 << false << "No audio input is selected.";
        QTest::newRow("ninth track") << "file" << 8 << false << full;
        // Two rules are broken at once in this row and in the first one. Together they fix the
        // order of the checks: an empty source first, then the limit of eight, then the file on
        // disk.
        QTest::newRow("full table wins over a missing file") << "missing" << 8 << false << full;
        QTest::newRow("file missing") << "missing" << 0 << false << "The selected audio source file is missing or does not exist.";
        // The file exists and the queue is empty, so the stream choice is the one check left that
        // can fail.
        QTest::newRow("no stream to choose") << "file" << 0 << true << "No audio stream is selected. Choose one of the source's audio streams first.";
        // clang-format on
    }
    void refusedAdds()
    {
        QFETCH(QString, source);
        QFETCH(int, queued);
        QFETCH(bool, noStreams);
        QFETCH(QString, message);
        const QString path = file(QStringLiteral("a.mka"));
        loadAudio(path, {{"eng", "ac3"}});
        // The same stream may be queued again and again, so a source with one stream is enough to
        // fill the table to its eight rows.
        for (int i = 0; i < queued; ++i)
            addAudio(0);
        // Makes sure that the set-up itself was not refused. Otherwise the box counted further
        // down could come from one of these adds and not from the one under test.
        QCOMPARE(w->ui->AudioQueue->rowCount(), queued);
        if (noStreams)
            loadAudio(path, {});
        // The path is replaced after the load, so the streams stay in the store and the selector
        // and the path alone is at fault.
        w->ui->AudioSourceTxtBox->setText(source == QLatin1String("file") ? path
                                          : source == QLatin1String("missing")
                                              ? home->path() + QStringLiteral("/gone.mka")
                                              : QString());
        // A copy of the list and not of the pointer: through the pointer the later comparison
        // would hold the list against itself and miss a change.
        const QStringList inputs = *w->extraInputs;
        addAudio(noStreams ? -1 : 0);
        // One box even where two rules are broken, so an add stops at the first check that fails.
        QCOMPARE(hooks->boxes().size(), 1);
        QCOMPARE(hooks->boxes()[0].kind, int(CriticalBox));
        QCOMPARE(hooks->boxes()[0].title, QStringLiteral("Morvantix error"));
        QCOMPARE(hooks->boxes()[0].text, message);
        QCOMPARE(w->ui->AudioQueue->rowCount(), queued);
        QCOMPARE(*w->extraInputs, inputs);
        QCOMPARE(audioOutOfStep(), QString());
    }

    // A selector whose current entry names no stream of the store.
    void streamOutsideTheStoreIsRefused()
    {
        loadSubtitles(file(QStringLiteral("s.mks")), {{"eng", "subrip"}});
        // The selector gets a second entry but the store keeps one stream. Index 1 is therefore
        // valid in the selector and out of range in the store, where 0 is the last index, so a
        // check for "something is selected" alone would let it pass.
        w->ui->SelectedSubtitleDD->addItem(QStringLiteral("T2"));
        addSubtitle(1);
        QCOMPARE(hooks->boxTexts(),
                 QStringList{QStringLiteral("No subtitle stream is selected. Choose one of the "
                                            "source's subtitle streams first.")});
        QCOMPARE(w->ui->SubtitleQueue->rowCount(), 0);
    }

    // Both refusals happen in one window. The boxes pile up, so the expected list holds the two
    // texts in the order of the adds.
    void refusedSubtitleTexts()
    {
        addSubtitle(0);
        w->ui->SubSourceTxtBox->setText(home->path() + QStringLiteral("/gone.srt"));
        addSubtitle(0);
        QCOMPARE(hooks->boxTexts(),
                 QStringList({"No subtitle input is selected.",
                              "The selected subtitle source file is missing or does not exist."}));
    }

    // ---- what an add records ----

    void copiedTrackFromUnknownLanguage()
    {
        const QString path = file(QStringLiteral("a.mka"));
        // A language of "?" is shown as UND in the row. The stored language stays empty with its
        // flag off, because no language was chosen: what the row shows and what is recorded are
        // separate values.
        loadAudio(path, {{"?", "ac3"}});
        addAudio(0);
        QCOMPARE(rows(w->ui->AudioQueue), QStringList{QStringLiteral("Track 1 - UND - ac3")});
        QCOMPARE(w->ui->AudioQueue->item(0, 0)->textAlignment(), int(Qt::AlignCenter));
        // The number is the file's place in extraInputs plus one, here 0 + 1, kept as text.
        QCOMPARE(*w->audioTrackInputs, QStringList{"1"});
        // The stored codec is "copy" while the row shows the source's own ac3. Bitrate, quality
        // and downmix do not apply to a copied track but still get a 0, so that the lists stay as
        // long as the table.
        QCOMPARE(*w->audioTrackCodecs, QStringList{"copy"});
        QCOMPARE(*w->audioTrackEncode, QList<bool>{false});
        QCOMPARE(*w->audioTrackBitrates, QList<int>{0});
        QCOMPARE(*w->audioTrackQualities, QList<int>{0});
        QCOMPARE(*w->audioTrackDownmix, QStringList{"0"});
        // A value that is not set takes an entry as well, an empty text with a false flag in the
        // list beside it. Left out, the title of a second row would end up at the index of the
        // first.
        QCOMPARE(*w->audioTrackTitles, QStringList{QString()});
        QCOMPARE(*w->audioTrackHasTitle, QList<bool>{false});
        QCOMPARE(*w->audioTrackLanguages, QStringList{QString()});
        QCOMPARE(*w->audioTrackHasLanguage, QList<bool>{false});
        QCOMPARE(*w->extraInputs, QStringList{path});
        QCOMPARE(*w->audioSourceFiles, QStringList{path});
        // Stream numbers count from 0 within their file, so the row called Track 1 holds stream
        // "0".
        QCOMPARE(w->audioSourceStreams, QVariantList{QStringList{"0"}});
    }

    void encodedTrack_data()
    {
        QTest::addColumn<QString>("encoder");
        // The stored name may carry options behind the codec, as "dts -strict -2" does. The row
        // text shows the encoder's label instead.
        QTest::addColumn<QString>("codec");
        // The bitrate recorded when the field asks for 192. DTS is the row where the two differ:
        // 192 is below its 670, so 670 is stored.
        QTest::addColumn<int>("bitrate");
        QTest::addColumn<QString>("downmix"); // DownmixDD item
        // The downmix is stored as a channel count in text form: 5.1 is 5 + 1 = 6 channels, and
        // Stereo is 2.
        QTest::addColumn<QString>("stored");
        // clang-format off
        QTest::newRow("AAC") << "AAC" << "aac" << 192 << "5.1" << "6";
        // libmp3lame codes at most two channels.
        QTest::newRow("MP3") << "MP3" << "libmp3lame" << 192 << "Stereo" << "2";
        QTest::newRow("AC3") << "AC3" << "ac3" << 192 << "5.1" << "6";
        QTest::newRow("FLAC") << "FLAC" << "flac" << 192 << "5.1" << "6";
        QTest::newRow("Vorbis") << "Vorbis" << "libvorbis" << 192 << "5.1" << "6";
        QTest::newRow("Opus") << "Opus" << "libopus" << 192 << "5.1" << "6";
        // The DTS encoder does not open below 670 kbit/s for 5.1 at 48 kHz.
        QTest::newRow("DTS") << "DTS" << "dts -strict -2" << 670 << "5.1" << "6";
        QTest::newRow("TrueHD") << "TrueHD" << "truehd -strict -2" << 192 << "5.1" << "6";
        // clang-format on
    }
    void encodedTrack()
    {
        QFETCH(QString, encoder);
        QFETCH(QString, codec);
        QFETCH(int, bitrate);
        QFETCH(QString, downmix);
        QFETCH(QString, stored);
        loadAudio(file(QStringLiteral("a.mka")), {{"eng", "ac3"}, {"ger", "dts"}});
        // The check mark of this group decides between copying and encoding. Without it the
        // encoder chosen below would have no effect and the stored codec would be "copy".
        w->ui->EncodingAudioGB->setChecked(true);
        w->ui->AudioEncoderDD->setCurrentText(encoder);
        w->ui->AudioBitrateNUD->setValue(192);
        w->ui->AudioQualityNUD->setValue(5);
        w->ui->DownmixCB->setChecked(true);
        w->ui->DownmixDD->setCurrentText(downmix);
        w->ui->LangAudioCB->setChecked(true);
        // The row shows the whole entry, the list stores the "ENG" in its brackets. The choice
        // also takes the place of the "ger" that the source gives for this stream.
        w->ui->LangAudioDD->setCurrentText(QStringLiteral("English (ENG)"));
        w->ui->AudioTitleCB->setChecked(true);
        w->ui->AudioTitleTxtBox->setText(QStringLiteral("Commentary"));
        // The second stream is taken so that a stream number left at 0 would be noticed. The row
        // still says Track 1, since that number counts rows and not streams.
        addAudio(1);
        // A downmix that the encoder does not take would show up as a box here, so every row of
        // the table has to pair an encoder with a layout it accepts.
        QCOMPARE(hooks->boxes().size(), 0);
        QCOMPARE(rows(w->ui->AudioQueue),
                 QStringList{QStringLiteral("Track 1 - English (ENG) - %1").arg(encoder)});
        QCOMPARE(*w->audioTrackCodecs, QStringList{codec});
        QCOMPARE(*w->audioTrackEncode, QList<bool>{true});
        QCOMPARE(*w->audioTrackBitrates, QList<int>{bitrate});
        QCOMPARE(*w->audioTrackQualities, QList<int>{5});
        QCOMPARE(*w->audioTrackDownmix, QStringList{stored});
        QCOMPARE(*w->audioTrackLanguages, QStringList{"ENG"});
        QCOMPARE(*w->audioTrackTitles, QStringList{"Commentary"});
        QCOMPARE(w->audioTrackStreams, QList<int>{1});
    }

    void downmix_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("stored");
        // clang-format off
        QTest::newRow("stereo") << true << "Stereo" << "2";
        QTest::newRow("mono") << true << "Mono" << "1";
        // Mono stays chosen in the list, so the 0 can come only from the check box being off. With
        // the box on, the same entry gives "1".
        QTest::newRow("off") << false << "Mono" << "0";
        // clang-format on
    }
    void downmix()
    {
        QFETCH(bool, on);
        QFETCH(QString, item);
        QFETCH(QString, stored);
        loadAudio(file(QStringLiteral("a.mka")), {{"eng", "ac3"}});
        // The encoder is left as the window starts with it; the rows differ in the downmix
        // settings alone.
        w->ui->EncodingAudioGB->setChecked(true);
        w->ui->DownmixCB->setChecked(on);
        w->ui->DownmixDD->setCurrentText(item);
        addAudio(0);
        QCOMPARE(*w->audioTrackDownmix, QStringList{stored});
    }

    // A downmix that the encoder does not open with is refused when the
    // track is added, with the layouts it takes; nothing is queued.
    void refusedDownmix_data()
    {
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("MP3 to 5.1") << "MP3" << "5.1" << "The MP3 audio encoder takes only mono or stereo audio, so it cannot downmix to 5.1. Choose a downmix that it takes, switch the downmix off, or encode the track to another codec.";
        // The two rows miss in opposite directions: six channels are too many for MP3's two, and
        // one is too few for TrueHD, whose smallest layout here is stereo. An upper limit on the
        // channels would not catch the second.
        QTest::newRow("TrueHD to mono") << "TrueHD" << "Mono" << "The TrueHD audio encoder takes only stereo, 5.0 or 5.1 audio, so it cannot downmix to Mono. Choose a downmix that it takes, switch the downmix off, or encode the track to another codec.";
        // clang-format on
    }
    void refusedDownmix()
    {
        QFETCH(QString, encoder);
        QFETCH(QString, item);
        QFETCH(QString, message);
        loadAudio(file(QStringLiteral("a.mka")), {{"eng", "ac3"}});
        w->ui->EncodingAudioGB->setChecked(true);
        w->ui->AudioEncoderDD->setCurrentText(encoder);
        w->ui->DownmixCB->setChecked(true);
        w->ui->DownmixDD->setCurrentText(item);
        const QStringList inputs = *w->extraInputs;
        addAudio(0);
        QCOMPARE(hooks->boxes().size(), 1);
        QCOMPARE(hooks->boxes()[0].kind, int(CriticalBox));
        QCOMPARE(hooks->boxes()[0].text, message);
        QCOMPARE(w->ui->AudioQueue->rowCount(), 0);
        // The check has to come before the first list is written. A codec or downmix entry left
        // behind by a refused add would belong to no row and shift the values of each track added
        // later.
        QVERIFY(w->audioTrackDownmix->isEmpty());
        QVERIFY(w->audioTrackCodecs->isEmpty());
        QCOMPARE(*w->extraInputs, inputs);
        QCOMPARE(audioOutOfStep(), QString());
    }

    void subtitleCodec_data()
    {
        QTest::addColumn<bool>("encode");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("codec");
        // clang-format off
        QTest::newRow("SRT") << true << "SRT" << "srt";
        QTest::newRow("WebVTT") << true << "WebVTT" << "webvtt";
        QTest::newRow("ASS") << true << "ASS" << "ass";
        // The one encoder whose stored name is not its label in lower case, so the names have to
        // come from a mapping.
        QTest::newRow("TXTT") << true << "TXTT" << "mov_text";
        // SRT stays chosen in the selector but is ignored while the group is off. The codec
        // becomes "copy", and the row shows the source's subrip.
        QTest::newRow("copied") << false << "SRT" << "copy";
        // clang-format on
    }
    void subtitleCodec()
    {
        QFETCH(bool, encode);
        QFETCH(QString, item);
        QFETCH(QString, codec);
        loadSubtitles(file(QStringLiteral("s.mks")), {{"fre", "subrip"}});
        w->ui->SubtitleEncodingGB->setChecked(encode);
        w->ui->SubtitleEncoderDD->setCurrentText(item);
        // The chosen language does not depend on encoding: the copied row of the table expects
        // "FRE" as well.
        w->ui->SubtitleLangCB->setChecked(true);
        w->ui->SubtitleLangDD->setCurrentText(QStringLiteral("French (FRE)"));
        addSubtitle(0);
        QCOMPARE(*w->subtitleTrackCodecs, QStringList{codec});
        QCOMPARE(*w->subtitleTrackEncode, QList<bool>{encode});
        QCOMPARE(*w->subtitleTrackLanguages, QStringList{"FRE"});
        QCOMPARE(rows(w->ui->SubtitleQueue),
                 QStringList{QStringLiteral("Track 1 - French (FRE) - %1")
                                 .arg(encode ? item : QStringLiteral("subrip"))});
    }

    // ---- sources and input numbers ----

    void twoTracksFromOneFile()
    {
        const QString a = file(QStringLiteral("a.mka"));
        loadAudio(a, {{"eng", "ac3"}, {"ger", "aac"}});
        addAudio(0);
        addAudio(1);
        QCOMPARE(*w->extraInputs, QStringList{a});
        QCOMPARE(*w->audioSourceFiles, QStringList{a});
        // A row from the same file as the row before it extends that file's entry, so {"0"} grows
        // to {"0", "1"} and no second entry is made.
        QCOMPARE(w->audioSourceStreams, QVariantList{QStringList({"0", "1"})});
        // Both rows name the one input; the stream numbers tell them apart.
        QCOMPARE(*w->audioTrackInputs, QStringList({"1", "1"}));
    }

    void oneFileForAudioAndSubtitles()
    {
        const QString a = file(QStringLiteral("a.mkv"));
        const QString b = file(QStringLiteral("b.mka"));
        // The file b is queued first so that the shared file a does not sit at the first place.
        // Its number then has to be looked up and cannot be right by chance.
        loadAudio(b, {{"eng", "ac3"}});
        addAudio(0);
        loadAudio(a, {{"eng", "ac3"}});
        addAudio(0);
        loadSubtitles(a, {{"eng", "subrip"}});
        addSubtitle(0);
        // The audio and the subtitle side each bring their own entry for a, so it is listed twice.
        // Both kinds number it by its first place, index 1 plus one, which gives "2" for the
        // second audio row and for the subtitle row.
        QCOMPARE(*w->extraInputs, QStringList({b, a, a}));
        QCOMPARE(*w->audioTrackInputs, QStringList({"1", "2"}));
        QCOMPARE(*w->subtitleTrackInputs, QStringList{"2"});
    }

    // Tracks from A, then B, then A again: every row keeps its own stream,
    // and the lists the builders walk visit them in row order.
    void interleavedSourcesKeepTheirStreams()
    {
        const QString a = file(QStringLiteral("a.mka"));
        const QString b = file(QStringLiteral("b.mka"));
        loadAudio(a, {{"eng", "ac3"}, {"ger", "aac"}});
        w->ui->AudioTitleCB->setChecked(true);
        w->ui->AudioTitleTxtBox->setText(QStringLiteral("A first"));
        // Stream 1 of a is queued before its stream 0, so row order and stream order differ and a
        // list sorted by stream number would be caught.
        addAudio(1);
        loadAudio(b, {{"jpn", "flac"}});
        w->ui->AudioTitleTxtBox->setText(QStringLiteral("B"));
        addAudio(0);
        loadAudio(a, {{"eng", "ac3"}, {"ger", "aac"}});
        w->ui->AudioTitleTxtBox->setText(QStringLiteral("A second"));
        addAudio(0);

        QCOMPARE(rows(w->ui->AudioQueue),
                 QStringList({"Track 1 - ger - aac", "Track 2 - jpn - flac", "Track 3 - eng - ac3"}));
        QCOMPARE(w->audioTrackFiles, QStringList({a, b, a}));
        QCOMPARE(w->audioTrackStreams, QList<int>({1, 0, 0}));
        // The third row goes back to the number of the first: a is at place 0 of extraInputs and b
        // at place 1, so the rows a, b, a get 1, 2, 1.
        QCOMPARE(*w->audioTrackInputs, QStringList({"1", "2", "1"}));
        QCOMPARE(*w->extraInputs, QStringList({a, b}));
        QCOMPARE(audioOutOfStep(), QString());
        // Row k is the k-th stream of the walk, whatever its file.
        int row = 0;
        // The row counter runs on across the entries and is not reset. Entry 0 is a with {"1"} for
        // row 0, entry 1 is b with {"0"} for row 1, entry 2 is a again with {"0"} for row 2.
        for (int entry = 0; entry < w->audioSourceStreams.size(); ++entry) {
            for (const QString &s : w->audioSourceStreams[entry].toStringList()) {
                // The stream numbers alone would not reveal a wrong grouping. With both runs of a
                // merged, the walk gives 1, 0 and then 0, the same 1, 0, 0 as the rows, but the
                // files would read a, a, b.
                QCOMPARE(w->audioSourceFiles->at(entry), w->audioTrackFiles[row]);
                QCOMPARE(s.toInt(), w->audioTrackStreams[row]);
                ++row;
            }
        }
        QCOMPARE(*w->audioTrackTitles, QStringList({"A first", "B", "A second"}));

        // Taking out the middle row joins the two runs of A again.
        removeAudio(1);
        QCOMPARE(*w->audioSourceFiles, QStringList{a});
        // The entries {"1"} and {"0"} become one {"1", "0"}, in row order and not sorted. Left
        // apart they would still pass the walk check, so the joined form is compared here
        // directly.
        QCOMPARE(w->audioSourceStreams, QVariantList{QStringList({"1", "0"})});
        QCOMPARE(*w->extraInputs, QStringList{a});
        QCOMPARE(*w->audioTrackTitles, QStringList({"A first", "A second"}));
        QCOMPARE(audioOutOfStep(), QString());
    }

    // The numbers are made for each job from the rows' files: a muxing job
    // counts from 0, any other job from 1, and building one job never
    // changes what the next one gets.
    void inputNumbersPerJob()
    {
        const QString a = file(QStringLiteral("a.mka"));
        const QString b = file(QStringLiteral("b.mks"));
        loadAudio(a, {{"eng", "ac3"}});
        addAudio(0);
        loadSubtitles(b, {{"eng", "subrip"}, {"fre", "subrip"}});
        addSubtitle(0);
        addSubtitle(1);
        // With true the number is the file's place itself: a is at 0 and b at 1. With false one is
        // added, which gives 1 and 2.
        w->numberTrackInputs(true);
        QCOMPARE(*w->audioTrackInputs, QStringList{"0"});
        QCOMPARE(*w->subtitleTrackInputs, QStringList({"1", "1"}));
        // A repeated call must change nothing. A version that counted down from the numbers
        // already stored would turn the 1 into 0 here.
        w->numberTrackInputs(true);
        QCOMPARE(*w->subtitleTrackInputs, QStringList({"1", "1"}));
        w->numberTrackInputs(false);
        QCOMPARE(*w->audioTrackInputs, QStringList{"1"});
        QCOMPARE(*w->subtitleTrackInputs, QStringList({"2", "2"}));
        QCOMPARE(w->trackInputNumber(b, false), 2);
        // A file that is not among the inputs gets -1, which cannot be taken for the number of
        // another input.
        QCOMPARE(w->trackInputNumber(home->path() + QStringLiteral("/none"), false), -1);
        // After a muxing job a removal and an add still number from 1.
        w->numberTrackInputs(true);
        // The numbers stand at their muxing values when the row goes, so the removal has to
        // renumber both kinds: the audio row changes from 0 back to 1 although no audio track was
        // touched.
        removeSubtitle(0);
        QCOMPARE(*w->audioTrackInputs, QStringList{"1"});
        QCOMPARE(*w->subtitleTrackInputs, QStringList{"2"});
        w->numberTrackInputs(true);
        loadAudio(a, {{"eng", "ac3"}});
        addAudio(0);
        // The new row shares the file already listed, so both audio rows get 1 and b keeps its
        // place and its 2.
        QCOMPARE(*w->audioTrackInputs, QStringList({"1", "1"}));
        QCOMPARE(*w->subtitleTrackInputs, QStringList{"2"});
    }

    // ---- removing ----

    void removalRenumbersTracks()
    {
        loadAudio(file(QStringLiteral("a.mka")), {{"eng", "ac3"}, {"ger", "ac3"}, {"fre", "ac3"}});
        w->ui->EncodingAudioGB->setChecked(true);
        w->ui->AudioEncoderDD->setCurrentText(QStringLiteral("AC3"));
        addAudio(0);
        addAudio(1);
        addAudio(2);
        removeAudio(0);
        // The number in the text is made anew, while the language and the encoder label of each
        // row carry over.
        QCOMPARE(rows(w->ui->AudioQueue),
                 QStringList({"Track 1 - ger - AC3", "Track 2 - fre - AC3"}));
        // Stream numbers are not renumbered. They name streams inside the file, so the rows left
        // after stream 0 is gone still hold 1 and 2.
        QCOMPARE(w->audioTrackStreams, QList<int>({1, 2}));
        QCOMPARE(audioOutOfStep(), QString());
    }

    void ninthTrackAfterARemoval()
    {
        loadAudio(file(QStringLiteral("a.mka")), {{"eng", "ac3"}});
        for (int i = 0; i < 8; ++i)
            addAudio(0);
        addAudio(0);
        QCOMPARE(hooks->boxes().size(), 1);
        // The limit counts the rows present and not the adds made so far. Removing one of eight
        // leaves seven, so the next add passes and the box count stays at the 1 of the refused
        // ninth.
        removeAudio(3);
        addAudio(0);
        QCOMPARE(hooks->boxes().size(), 1);
        QCOMPARE(w->ui->AudioQueue->rowCount(), 8);
        // A new track goes to the end: the rows behind the gap have moved up, and the added one is
        // at index 7 with the number 8.
        QCOMPARE(w->ui->AudioQueue->item(7, 0)->text(), QStringLiteral("Track 8 - eng - ac3"));
        QCOMPARE(audioOutOfStep(), QString());
    }

    // The only track from a file goes: the file leaves the source lists and,
    // unless something still needs it, the job's inputs.
    void lastTrackOfAFile_data()
    {
        QTest::addColumn<QString>("keeper");
        QTest::addColumn<bool>("kept");
        // Each keeper is tried on its own, so each has to be reason enough to hold the file.
        QTest::newRow("nothing else needs it") << "" << false;
        QTest::newRow("it is the main input") << "main" << true;
        QTest::newRow("the video is copied") << "muxing" << true;
        QTest::newRow("a subtitle track uses it") << "subtitle" << true;
    }
    void lastTrackOfAFile()
    {
        QFETCH(QString, keeper);
        QFETCH(bool, kept);
        const QString a = file(QStringLiteral("a.mkv"));
        const QString b = file(QStringLiteral("b.mka"));
        loadAudio(a, {{"eng", "ac3"}});
        addAudio(0);
        loadAudio(b, {{"eng", "ac3"}});
        addAudio(0);
        // The keeper is put in place after both adds, so the removal is the step that meets it.
        if (keeper == QLatin1String("main"))
            w->ui->SelectInTxtBox->setText(a);
        if (keeper == QLatin1String("muxing"))
            w->ui->VideoEncDD->setCurrentIndex(6);
        if (keeper == QLatin1String("subtitle")) {
            loadSubtitles(a, {{"eng", "subrip"}});
            addSubtitle(0);
        }
        removeAudio(0);
        QCOMPARE(*w->audioSourceFiles, QStringList{b});
        QCOMPARE(w->audioSourceStreams, QVariantList{QStringList{"0"}});
        // Where a stays, b keeps its place 1 and its number 2; where a goes, b moves to place 0
        // and its number drops to 1. The expected number is therefore worked out from the list and
        // not written down.
        QCOMPARE(w->extraInputs->contains(a), kept);
        // The remaining track names its own file.
        QCOMPARE(w->audioTrackInputs->at(0).toInt(), int(w->extraInputs->indexOf(b)) + 1);
        // The 1 shows that a is still listed ahead of b after its audio track has gone.
        if (keeper == QLatin1String("subtitle"))
            QCOMPARE(*w->subtitleTrackInputs, QStringList{"1"});
    }

    void removalWithoutATrackChangesNothing()
    {
        loadAudio(file(QStringLiteral("a.mka")), {{"eng", "ac3"}});
        addAudio(0);
        // With one row queued, 4 lies behind the end and -1 stands for no row. Both have to be
        // ignored before an index reaches the table or the lists.
        removeAudio(4);
        removeAudio(-1);
        QCOMPARE(w->ui->AudioQueue->rowCount(), 1);
        QCOMPARE(audioOutOfStep(), QString());
    }

    void clearingEmptiesAKind()
    {
        const QString a = file(QStringLiteral("a.mkv"));
        loadAudio(a, {{"eng", "ac3"}});
        addAudio(0);
        loadSubtitles(a, {{"eng", "subrip"}});
        addSubtitle(0);
        w->clearAudioJobs();
        QCOMPARE(w->ui->AudioQueue->rowCount(), 0);
        // With no rows left this demands that every list in the check is empty, not just that the
        // table is.
        QCOMPARE(audioOutOfStep(), QString());
        QVERIFY(w->audioSourceFiles->isEmpty());
        QVERIFY(w->audioTrackFiles.isEmpty());
        QCOMPARE(w->ui->SubtitleQueue->rowCount(), 1);
        // Clearing leaves the job's inputs alone: a is still listed once for the audio and once
        // for the subtitle side. Removing a file's last track one by one does drop the file when
        // nothing needs it.
        QCOMPARE(*w->extraInputs, QStringList({a, a}));
        w->clearSubtitleJobs();
        QCOMPARE(w->ui->SubtitleQueue->rowCount(), 0);
        QVERIFY(w->subtitleTrackInputs->isEmpty());
        QVERIFY(w->subtitleSourceStreams.isEmpty());
        QVERIFY(w->subtitleTrackStreams.isEmpty());
    }

    // ---- menus ----

    void trackMenu_data()
    {
        QTest::addColumn<bool>("audio");
        QTest::newRow("audio") << true;
        QTest::newRow("subtitles") << false;
    }
    void trackMenu()
    {
        QFETCH(bool, audio);
        const QString path = file(QStringLiteral("a.mkv"));
        QTableWidget *table = audio ? w->ui->AudioQueue : w->ui->SubtitleQueue;
        // Each pass loads the same source again and queues the stream of its own number, so the
        // table ends with the eng row above the ger row.
        for (int stream = 0; stream < 2; ++stream) {
            if (audio) {
                loadAudio(path, {{"eng", "ac3"}, {"ger", "aac"}});
                addAudio(stream);
            } else {
                loadSubtitles(path, {{"eng", "subrip"}, {"ger", "ass"}});
                addSubtitle(stream);
            }
        }
        // A fixed size makes the point used below lie inside the table but under its two rows.
        table->resize(256, 212);
        const char *slot = audio ? "audioContext" : "subtitleContext";
        // An empty area opens nothing.
        QVERIFY(callAt(slot, QPoint(100, 200)));
        // The menu is looked for among the window's direct children, so menus that belong to
        // widgets further down do not count.
        QVERIFY(w->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly).isEmpty());

        // The point is taken from the item's own rectangle, so it hits the first row whatever the
        // row height of the style.
        const QPoint onRow = table->visualItemRect(table->item(0, 0)).center();
        QVERIFY(callAt(slot, onRow));
        const QList<QMenu *> menus = w->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(menus.size(), 1);
        QMenu *menu = menus.first();
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Remove"));
        // The row is recorded when the menu opens. The action needs it later, when the selection
        // that marked the row has already been taken away.
        QCOMPARE(audio ? w->audioMenuRow : w->subtitleMenuRow, 0);
        QVERIFY(table->selectionModel()->isRowSelected(0, QModelIndex()));

        // A QPointer turns null when its object is destroyed, so the deletion can be checked
        // without touching the menu again.
        QPointer<QMenu> guard(menu);
        // A menu closes before its chosen action runs, and the test keeps that order. Closing has
        // to undo the highlight, yet keep the recorded row and leave the menu alive for the
        // trigger below.
        menu->hide();
        QCOMPARE(table->selectionMode(), QAbstractItemView::NoSelection);
        QVERIFY(table->selectedItems().isEmpty());
        menu->actions().first()->trigger();
        QCOMPARE(rows(table), QStringList{audio ? QStringLiteral("Track 1 - ger - aac")
                                                : QStringLiteral("Track 1 - ger - ass")});
        // Deferred deletions wait for the event loop, which does not run between these lines, so
        // they are carried out by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
    }
};

// The macro supplies main() with an application object, which the widgets need. The moc file is
// included below it because a class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestTrackQueues)
#include "tst_trackqueues.moc"
