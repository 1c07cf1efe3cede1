// Reading HTML line by line into coloured pieces, and the state each line
// leaves for the next.
#include "text/htmlscanner.h"

#include <QTest>

using namespace kv;
using namespace kv::HtmlScanner;

Q_DECLARE_METATYPE(kv::HtmlScanner::State)

namespace {

// The pieces a line is read into, drawn one letter a character: "T" tag,
// "A" attribute, "V" value, "C" comment, "E" character reference, "D"
// declaration, "." plain text. Touching pieces of one kind are one piece.
QString drawn(const QList<Token> &tokens, qsizetype length)
{
    static const char letters[] = "TAVCED";
    QString drawing(length, u'.');
    for (const Token &token : tokens)
        for (qsizetype i = token.start; i < token.start + token.length && i < length; ++i)
            drawing[i] = QChar::fromLatin1(letters[int(token.kind)]);
    return drawing;
}

} // namespace

class TestHtmlScanner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void piecesAndState_data();
    void piecesAndState();
    void piecesOfAnotherLineStayApart();
};

void TestHtmlScanner::piecesAndState_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<State>("start");
    QTest::addColumn<QString>("pieces");
    QTest::addColumn<State>("end");
    const auto row = [](const char *name, const QByteArray &line, State start, const QByteArray &pieces, State end) {
        QTest::newRow(name) << QString::fromUtf8(line) << start << QString::fromLatin1(pieces) << end;
    };
    const QByteArray reference40 = '&' + QByteArray(38, 'a') + ';';
    const QByteArray reference41 = '&' + QByteArray(39, 'a') + ';';
    row("link", "<a href=\"x.html\">ссылка</a>", State::Text, "TT.AAAA.VVVVVVVVT......TTTT", State::Text);
    row("empty element", "<br/>", State::Text, "TTTTT", State::Text);
    row("slash inside a tag", "<a / b>", State::Text, "TT...AT", State::Text);
    row("tag left open", "<a <b>", State::Text, "TT.TTT", State::Text);
    row("comment opened", "a <!-- b", State::Text, "..CCCCCC", State::Comment);
    row("comment closed", "end -->  <p>", State::Comment, "CCCCCCC..TTT", State::Text);
    row("empty line in a comment", "", State::Comment, "", State::Comment);
    row("declarations", "a < b <!x> <?php", State::Text, "......DDDD.DDDDD", State::Doctype);
    row("declaration closed", "html>x", State::Doctype, "DDDDD.", State::Text);
    row("double quote closed", "два\" id=1>", State::DoubleQuoted, "VVVV.AA.VT", State::Text);
    row("single quote closed and opened", "it's' b", State::SingleQuoted, "VVVAVVV", State::SingleQuoted);
    row("attribute on the next line", " src=\"a.png\">", State::Tag, ".AAA.VVVVVVVT", State::Text);
    row("value without quotes", " red>", State::BeforeValue, ".VVVT", State::Text);
    row("tag instead of a value", "<b>", State::BeforeValue, "TTT", State::Text);
    row("references one after another", "&amp;&#160;&#x41; & &amp", State::Text, "EEEEEEEEEEEEEEEEE.......", State::Text);
    row("reference of 40 characters", reference40, State::Text, QByteArray(40, 'E'), State::Text);
    row("reference of 41 characters", reference41, State::Text, QByteArray(41, '.'), State::Text);
}

void TestHtmlScanner::piecesAndState()
{
    QFETCH(QString, line);
    QFETCH(State, start);
    QFETCH(QString, pieces);
    QFETCH(State, end);
    QList<Token> tokens;
    QCOMPARE(scanLine(line, start, &tokens), end);
    QCOMPARE(drawn(tokens, line.size()), pieces);
    // One piece for each run of one letter: no piece is empty or split.
    qsizetype runs = 0;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        runs += pieces[i] != u'.' && (i == 0 || pieces[i] != pieces[i - 1]);
    QCOMPARE(tokens.size(), runs);
    // Reading only for the state, as the colouring does for the lines above the view.
    QCOMPARE(scanLine(line, start, nullptr), end);
}

void TestHtmlScanner::piecesOfAnotherLineStayApart()
{
    // The second line's tag starts where the first line's ends: the list
    // keeps the two apart.
    QList<Token> tokens;
    QCOMPARE(scanLine(u"<b>", State::Text, &tokens), State::Text);
    QCOMPARE(scanLine(u"abc<i>", State::Text, &tokens), State::Text);
    const QList<Token> expected{{0, 3, Kind::Tag}, {3, 3, Kind::Tag}};
    QCOMPARE(tokens, expected);
}

QTEST_APPLESS_MAIN(TestHtmlScanner)
#include "tst_htmlscanner.moc"
