/*
 * Checks a page's bytes with libtidy and with checks of its own, and returns the findings in
 * Russian, in page order. checkPage calls runTidy, which feeds tidy the bytes one at a time
 * through nextByte, previousByte and inputEnded. Tidy's reports reach takeMessage, which turns
 * each into a PageFinding through tidyMessageText (pattern, namesThing, thing, filled) and stores
 * it in a Collected. checkPage then adds ownFindings (character set, title), drops tidy's
 * missing-title report when its own is there, caps the list at MaxFindings and sorts it by line
 * and column. A WorkControl, if given, gets progress while tidy reads and can stop the check,
 * which then returns with no findings.
 */
#include "platform/pagecheck/pagecheck.h"

#include "text/codepage.h"
#include "text/pagefacts.h"
#include "text/textsearch.h"

#include <tidy.h>
#include <tidybuffio.h>

#include <algorithm>
#include <memory>
#include <new>

namespace kv {
namespace {

// What a message names: a tag as tidy writes it ("<p>", "</b>") is a тэг;
// tidy's own words for text are translated.
QString thing(const QString &argument)
{
    // Only these two exact texts are translated; any other argument is returned as it is unless it
    // starts with '<'.
    if (argument == QStringLiteral("plain text"))
        return QStringLiteral("текст");
    if (argument == QStringLiteral("XML declaration"))
        return QStringLiteral("объявление XML");
    if (argument.startsWith(u'<'))
        return QStringLiteral("тэг ") + argument;
    return argument;
}

// A translation: `pattern` with %1, %2... filled from the arguments.
QString filled(const char *pattern, const QStringList &arguments)
{
    // The indices are replaced from the highest down, so that with ten arguments "%10" is filled
    // whole before "%1" could take its first two characters.
    QString text = QString::fromUtf8(pattern);
    for (qsizetype i = arguments.size(); i > 0; --i)
        text.replace(u'%' + QString::number(i), arguments[i - 1]);
    return text;
}

// The Russian pattern for a tidy message code, or nullptr, which makes tidyMessageText fall back
// to a general text. A pattern may use tidy's arguments in any order or leave some out:
// REPEATED_ATTRIBUTE shows %3 as the attribute and %2 as the value. Where the pattern writes
// "<%1>" or "</%1>", it adds the brackets around the argument itself.
const char *pattern(unsigned code)
{
    switch (code) {
    case ANCHOR_NOT_UNIQUE:
        return "имя «%2» у тэга %1 уже было на странице выше";
    case APOS_UNDEFINED:
        return "ссылки &apos; в HTML нет, пишите &#39;";
    case BACKSLASH_IN_URI:
    case FIXED_BACKSLASH:
        return "в адресе у тэга %1 обратная косая черта «\\»: в адресах пишут «/»";
    case BAD_ATTRIBUTE_VALUE:
    case BAD_ATTRIBUTE_VALUE_REPLACED:
        return "у тэга %1 неверное значение «%3» атрибута %2";
    case BAD_CDATA_CONTENT:
        return "«</» с буквой внутри скрипта или стиля закрывает его раньше времени";
    case BAD_SUMMARY_HTML5:
        return "атрибут summary у тэга %1 в HTML5 устарел";
    case CANT_BE_NESTED:
        return "тэг %1 нельзя вкладывать в такой же тэг";
    case COERCE_TO_ENDTAG:
        return "здесь, наверное, должен стоять закрывающий тэг </%2>, а не <%1>";
    case CONTENT_AFTER_BODY:
        return "после </body> ещё что-то есть: всё, что видно на странице, ставят внутри <body>";
    case DISCARDING_UNEXPECTED:
        return "здесь лишний %1";
    case DOCTYPE_AFTER_TAGS:
        return "<!DOCTYPE> должен стоять в самом начале страницы, перед всеми тэгами";
    case DUPLICATE_FRAMESET:
        return "второй тэг <frameset>: он бывает только один";
    case ELEMENT_NOT_EMPTY:
        return "тэг %1 не закрыт или в нём есть лишнее";
    case ELEMENT_VERS_MISMATCH_ERROR:
    case ELEMENT_VERS_MISMATCH_WARN:
        return "тэга %1 нет в %2";
    case ESCAPED_ILLEGAL_URI:
        return "в адресе у тэга %1 есть недопустимые знаки (например, пробел)";
    case FOUND_STYLE_IN_BODY:
    case MOVED_STYLE_TO_HEAD:
        return "тэг <style> стоит в <body>, а его место в <head>";
    case ID_NAME_MISMATCH:
        return "у тэга %1 разные значения атрибутов id и name";
    case ILLEGAL_NESTING:
        return "тэг %1 не стоит вкладывать в такой же тэг";
    case ILLEGAL_URI_CODEPOINT:
        return "в адресе у тэга %1 есть недопустимые знаки";
    case ILLEGAL_URI_REFERENCE:
        return "в адресе у тэга %1 неверно записаны особые знаки";
    case INSERTING_TAG:
        return "не хватает тэга <%1>";
    case INVALID_ATTRIBUTE:
        return "у тэга %1 неверное имя атрибута «%2»";
    case INVALID_NCR:
        return "неверная ссылка на знак с номером %2";
    case INVALID_SGML_CHARS:
    case VENDOR_SPECIFIC_CHARS:
        return "недопустимый знак с кодом %2";
    case JOINING_ATTRIBUTE:
        return "у тэга %1 атрибут %2 повторяется";
    case MALFORMED_COMMENT:
    case MALFORMED_COMMENT_WARN:
        return "два дефиса подряд внутри комментария";
    case MALFORMED_COMMENT_DROPPING:
        return "похоже на комментарий, но не хватает дефиса: комментарий пишут <!-- так -->";
    case MALFORMED_COMMENT_EOS:
        return "комментарий не закрыт до конца страницы: не хватает -->";
    case MALFORMED_DOCTYPE:
        return "неверное объявление <!DOCTYPE>";
    case MISMATCHED_ATTRIBUTE_ERROR:
    case MISMATCHED_ATTRIBUTE_WARN:
        return "атрибут %2 у тэга %1 не допускается в %3";
    case MISSING_ATTR_VALUE:
        return "у атрибута %2 тэга %1 нет значения";
    case MISSING_ATTRIBUTE:
        return "у тэга %1 нет атрибута %2";
    case MISSING_DOCTYPE:
        return "нет объявления <!DOCTYPE> в начале страницы";
    case MISSING_ENDTAG_BEFORE:
        return "нет закрывающего тэга </%1> перед %2";
    case MISSING_ENDTAG_FOR:
        return "нет закрывающего тэга </%1>";
    case MISSING_ENDTAG_OPTIONAL:
        return "нет закрывающего тэга </%1> (его можно не писать)";
    case MISSING_IMAGEMAP:
        return "у тэга %1 карта ссылок на сервере: лучше карта в самой странице (usemap)";
    case MISSING_QUOTEMARK:
        return "у значения атрибута в тэге %1 нет закрывающей кавычки";
    case MISSING_QUOTEMARK_OPEN:
        return "значение атрибута %1 не в кавычках";
    case MISSING_SEMICOLON_NCR:
    case MISSING_SEMICOLON:
        return "после «%1» нет точки с запятой";
    case MISSING_STARTTAG:
        return "нет открывающего тэга <%1>";
    case MISSING_TITLE_ELEMENT:
        return "нет тэга <title>";
    case NESTED_EMPHASIS:
        return "тэг %1 вложен в такой же тэг";
    case NESTED_QUOTATION:
        return "тэг <q> вложен в такой же тэг: может быть, это опечатка";
    case NEWLINE_IN_URI:
        return "в адресе у тэга %1 перевод строки";
    case NOFRAMES_CONTENT:
        return "%1 должен стоять внутри <noframes>";
    case NON_MATCHING_ENDTAG:
        return "закрывающий тэг </%2> не на своём месте: тэги закрывают в обратном порядке";
    case OBSOLETE_ELEMENT:
        return "тэг %1 устарел, вместо него пишут %2";
    case PREVIOUS_LOCATION:
        return "здесь открыт тэг <%1>";
    case PROPRIETARY_ATTR_VALUE:
        return "значения «%2» у тэга %1 нет в стандарте HTML";
    case PROPRIETARY_ATTRIBUTE:
        return "атрибута %2 у тэга %1 нет в стандарте HTML";
    case PROPRIETARY_ELEMENT:
        return "тэга %1 нет в стандарте HTML";
    case REMOVED_HTML5:
        return "тэг %1 устарел: в HTML5 его нет";
    case REPEATED_ATTRIBUTE:
        return "у тэга %1 атрибут %3 повторяется, значение «%2» не действует";
    case REPLACING_ELEMENT:
        return "%1 здесь не годится, вместо него нужен %2";
    case REPLACING_UNEX_ELEMENT:
        return "%1 не на своём месте, здесь нужен %2";
    case SUSPECTED_MISSING_QUOTE:
        return "похоже, у значения атрибута не хватает кавычки";
    case TAG_NOT_ALLOWED_IN:
        return "%1 нельзя ставить внутри <%2>";
    case TOO_MANY_ELEMENTS_IN:
        return "слишком много тэгов %1 внутри <%2>";
    case TOO_MANY_ELEMENTS:
        return "тэг %1 повторяется, а он бывает только один";
    case TRIM_EMPTY_ELEMENT:
        return "пустой тэг %1: в нём ничего нет";
    case UNESCAPED_AMPERSAND:
        return "знак & пишут как &amp;";
    case UNEXPECTED_END_OF_FILE_ATTR:
        return "страница кончилась посреди тэга %1";
    case UNEXPECTED_END_OF_FILE:
        return "страница кончилась посреди %1";
    case UNEXPECTED_ENDTAG_ERR:
    case UNEXPECTED_ENDTAG:
        return "лишний закрывающий тэг </%1>";
    case UNEXPECTED_ENDTAG_IN:
        return "лишний закрывающий тэг </%1> внутри <%2>";
    case UNEXPECTED_EQUALSIGN:
        return "в тэге %1 лишний знак «=»: перед ним должно стоять имя атрибута";
    case UNEXPECTED_GT:
        return "у тэга %1 нет закрывающей скобки >";
    case UNEXPECTED_QUOTEMARK:
        return "в тэге %1 лишняя кавычка";
    case UNKNOWN_ELEMENT:
    case UNKNOWN_ELEMENT_LOOKS_CUSTOM:
        return "неизвестный тэг %1";
    case UNKNOWN_ENTITY:
        return "неизвестная ссылка «%1»; сам знак & пишут как &amp;";
    case USING_BR_INPLACE_OF:
        return "%1 здесь не годится: браузер покажет вместо него перевод строки";
    case WHITE_IN_URI:
        return "в адресе у тэга %1 пробел";
    case XML_DECLARATION_DETECTED:
        return "в начале страницы объявление XML: в HTML оно не нужно";
    default:
        return nullptr;
    }
}

// Arguments that name what is out of place ("<p>", "plain text") read as a тэг or текст.
bool namesThing(unsigned code)
{
    // Only for these codes is the first argument run through thing(); the other patterns already
    // write "тэг %1" themselves, and passing the argument through thing() there would print "тэг"
    // twice.
    switch (code) {
    case DISCARDING_UNEXPECTED:
    case NOFRAMES_CONTENT:
    case REPLACING_ELEMENT:
    case REPLACING_UNEX_ELEMENT:
    case TAG_NOT_ALLOWED_IN:
    case UNEXPECTED_END_OF_FILE:
    case USING_BR_INPLACE_OF:
        return true;
    default:
        return false;
    }
}

// Tidy reads raw input as Latin-1 and hands its texts out in UTF-8: the
// page's own bytes come back by taking each character as a byte again.
QString fromTidy(const char *text)
{
    // A missing text (null) becomes an empty string.
    if (!text)
        return {};
    // An example: page byte 0xE0 comes from tidy as U+00E0, written as two UTF-8 bytes; fromUtf8
    // gives back U+00E0, which turns into the byte 0xE0 again, and that byte is then read as
    // Windows-1251. A character above 255 cannot have come from a single byte and becomes '?'.
    const QString latin = QString::fromUtf8(text);
    QByteArray bytes;
    bytes.reserve(latin.size());
    for (const QChar c : latin)
        bytes.append(c.unicode() < 256 ? char(c.unicode()) : '?');
    return fromCp1251(bytes);
}

// What tidy tells, collected from its message callback.
struct Collected
{
    // At most MaxFindings of them, in the order tidy reports them.
    QList<PageFinding> findings;
    // Every page report counted, including those not kept in findings.
    qsizetype total = 0;
};

// One message argument as text, by its format type; an argument of another type becomes empty, so
// its placeholder is filled with nothing.
QString argumentText(TidyMessage message, TidyMessageArgument *argument)
{
    switch (tidyGetArgType(message, argument)) {
    case tidyFormatType_STRING:
        return fromTidy(tidyGetArgValueString(message, argument));
    case tidyFormatType_UINT:
        return QString::number(tidyGetArgValueUInt(message, argument));
    case tidyFormatType_INT:
        return QString::number(tidyGetArgValueInt(message, argument));
    case tidyFormatType_DOUBLE:
        return QString::number(tidyGetArgValueDouble(message, argument));
    default:
        return {};
    }
}

// Tidy's message callback. The Collected comes from the document's app data, which runTidy sets
// before parsing.
Bool TIDY_CALL takeMessage(TidyMessage message)
{
    auto *collected = static_cast<Collected *>(tidyGetAppData(tidyGetMessageDoc(message)));
    const TidyReportLevel level = tidyGetMessageLevel(message);
    // Reports on the page only: not tidy's summary or its information.
    if (level < TidyWarning || level > TidyFatal || level == TidyConfig)
        return no;
    // The report is counted before the cap is checked, so total keeps growing once findings is
    // full.
    ++collected->total;
    if (collected->findings.size() >= MaxFindings)
        return no;
    try {
        PageFinding finding;
        finding.code = tidyGetMessageCode(message);
        // A negative position becomes 0, which display() shows as "Страница:" with no line.
        finding.line = std::max(0, tidyGetMessageLine(message));
        finding.column = std::max(0, tidyGetMessageColumn(message));
        QStringList arguments;
        // The iterator becomes null after the last argument, so the arguments come out in tidy's
        // order and fill %1, %2... in that order.
        for (TidyIterator it = tidyGetMessageArguments(message); it;) {
            TidyMessageArgument argument = tidyGetNextMessageArgument(message, &it);
            arguments.append(argumentText(message, &argument));
        }
        // The message key and tidy's English text are used only when the code has no translation.
        finding.text = tidyMessageText(finding.code, arguments, QString::fromLatin1(tidyGetMessageKey(message)),
                                       fromTidy(tidyGetMessage(message)));
        collected->findings.append(finding);
    } catch (const std::bad_alloc &) {
        // Out of memory: the finding is left out; nothing may cross into C.
    }
    return no; // nothing is written anywhere
}

// The page's bytes as tidy's input, read one at a time; "Отмена" ends the
// input early, so tidy ends soon after.
struct Input
{
    // Held by reference: the Input lives on runTidy's stack and must not outlive the page.
    const QByteArray &page;
    WorkControl *control;
    // Index of the next byte that tidy reads.
    qsizetype at = 0;
    // Set only when the check is cancelled; after that, the input stays at its end.
    bool ended = false;
};

int TIDY_CALL nextByte(void *data)
{
    auto *input = static_cast<Input *>(data);
    if (input->ended || input->at >= input->page.size())
        return int(EndOfStream);
    // Every 65,536 bytes, starting at byte 0, the progress is stored and the cancel flag read;
    // relaxed order is enough for one count and one flag.
    if (input->control && (input->at & 0xffff) == 0) {
        input->control->done.store(input->at, std::memory_order_relaxed);
        if (input->control->cancel.load(std::memory_order_relaxed)) {
            input->ended = true;
            return int(EndOfStream);
        }
    }
    // Taken as unsigned char, so a byte from 0x80 up comes out as 128 to 255 and not as a negative
    // value.
    return static_cast<unsigned char>(input->page[input->at++]);
}

// Tidy's way of pushing back one byte: the index steps back, and the same byte of the unchanged
// page is read again, so the byte passed in is not needed. After a cancel the index stays put, so
// the input stays ended.
void TIDY_CALL previousByte(void *data, byte)
{
    auto *input = static_cast<Input *>(data);
    if (!input->ended && input->at > 0)
        --input->at;
}

// The input has ended either after its last byte or after a cancel.
Bool TIDY_CALL inputEnded(void *data)
{
    const auto *input = static_cast<const Input *>(data);
    return input->ended || input->at >= input->page.size() ? yes : no;
}

// Lets unique_ptr release the tidy document on every way out of runTidy.
struct TidyDocDeleter
{
    void operator()(std::remove_pointer_t<TidyDoc> *doc) const { tidyRelease(TidyDoc(doc)); }
};

// Runs tidy on the page and returns what takeMessage collected; on a cancel it returns whatever
// came in before the input ended.
Collected runTidy(const QByteArray &page, WorkControl *control)
{
    Collected collected;
    std::unique_ptr<std::remove_pointer_t<TidyDoc>, TidyDocDeleter> owner(tidyCreate());
    const TidyDoc doc = owner.get();
    // Tidy's own output, had it any, goes to a buffer that nobody reads.
    TidyBuffer sink;
    tidyBufInit(&sink);
    tidySetErrorBuffer(doc, &sink);
    // This is how takeMessage finds `collected`; it must be set before parsing starts.
    tidySetAppData(doc, &collected);
    tidySetMessageCallback(doc, &takeMessage);
    // The bytes as they are (Windows-1251 is no UTF-8); a tab is one
    // character, so that columns count characters; every error reported.
    tidyOptSetValue(doc, TidyInCharEncoding, "raw");
    tidyOptSetInt(doc, TidyTabSize, 1);
    // A large limit, so that tidy does not stop reporting partway through a long page.
    tidyOptSetInt(doc, TidyShowErrors, 1000000);
    tidyOptSetBool(doc, TidyShowInfo, no);
    tidyOptSetBool(doc, TidyQuiet, yes);
    Input input{page, control};
    TidyInputSource source;
    tidyInitSource(&source, &input, &nextByte, &previousByte, &inputEnded);
    // As the tidy program checks a page: parse, repair, diagnose.
    if (tidyParseSource(doc, &source) >= 0 && !input.ended && tidyCleanAndRepair(doc) >= 0)
        tidyRunDiagnostics(doc);
    // The document is released before the buffer it writes its errors to is freed.
    owner.reset();
    tidyBufFree(&sink);
    return collected;
}

PageFinding findingAt(QByteArrayView page, qsizetype offset, PageFinding::Kind kind, QString text)
{
    PageFinding finding;
    finding.kind = kind;
    const LinePosition place = linePositionOf(page, std::max<qsizetype>(offset, 0));
    finding.line = int(place.line + 1);
    finding.column = int(place.column + 1);
    finding.text = std::move(text);
    return finding;
}

// A byte's character as the message shows it.
QString characterShown(char byte)
{
    // One byte read as Windows-1251: printable characters are shown in «», others by their code,
    // so a tab byte is shown as "с кодом 9".
    const QString c = fromCp1251(QByteArrayView(&byte, 1));
    if (c.at(0).isPrint())
        return QStringLiteral("«%1»").arg(c);
    return QStringLiteral("с кодом %1").arg(static_cast<unsigned char>(byte));
}

// The checks tidy lacks.
QList<PageFinding> ownFindings(const QByteArray &page)
{
    QList<PageFinding> found;
    const PageFacts facts = readPageFacts(page);
    // A page without <head> gets its head findings at its start.
    const qsizetype head = std::max<qsizetype>(facts.headAt, 0);
    // A negative offset means that no character set is declared.
    if (facts.charsetAt < 0) {
        found.append(findingAt(page, head, PageFinding::Kind::NoCharset,
                               QStringLiteral("не указана кодировка страницы: браузер может показать русские буквы "
                                              "неверно (кнопка «Добавить» укажет её)")));
    } else {
        const QString charset = fromCp1251(facts.charset);
        const ForeignCharacters foreign = charactersOutside(page, facts.charset);
        // A character set the browser does not know is reported instead of foreign characters; the
        // two are never reported together.
        if (!foreign.knownCharset) {
            found.append(findingAt(page, facts.charsetAt, PageFinding::Kind::UnknownCharset,
                                   QStringLiteral("браузер не знает кодировку «%1», указанную здесь").arg(charset)));
        } else if (foreign.count > 0) {
            // One finding is made at the first foreign byte, with the count of all of them.
            found.append(findingAt(page, foreign.first, PageFinding::Kind::ForeignCharacters,
                                   QStringLiteral("знак %1 не записан в кодировке %2, указанной на странице: браузер "
                                                  "покажет его неверно (таких знаков на странице: %3)")
                                       .arg(characterShown(page[foreign.first]), charset)
                                       .arg(foreign.count)));
        }
    }
    // A missing title and an empty one are mutually exclusive; only one of the two is reported.
    if (facts.titleAt < 0)
        found.append(findingAt(page, head, PageFinding::Kind::NoTitle,
                               QStringLiteral("нет заголовка окна: на странице нет тэга <title>")));
    else if (facts.titleEmpty)
        found.append(findingAt(page, facts.titleAt, PageFinding::Kind::EmptyTitle,
                               QStringLiteral("заголовок окна пуст: между <title> и </title> ничего нет")));
    return found;
}

} // namespace

QString PageFinding::display() const
{
    if (line <= 0)
        return QStringLiteral("Страница: ") + text;
    return QStringLiteral("Строка %1, символ %2: %3").arg(line).arg(std::max(column, 1)).arg(text);
}

// With MISSING_ENDTAG_FOR and ["b"] the result is "нет закрывающего тэга </b>". With
// DISCARDING_UNEXPECTED and ["<p>"], thing() makes it "здесь лишний тэг <p>". An untranslated code
// gives the general text, with the key in parentheses and the trimmed English in «» when they are
// not empty.
QString tidyMessageText(unsigned code, const QStringList &arguments, const QString &key, const QString &english)
{
    if (const char *translation = pattern(code)) {
        QStringList shown = arguments;
        if (namesThing(code) && !shown.isEmpty())
            shown[0] = thing(shown[0]);
        return filled(translation, shown);
    }
    QString text = QStringLiteral("замечание программы проверки без перевода, код %1").arg(code);
    if (!key.isEmpty())
        text += QStringLiteral(" (%1)").arg(key);
    if (!english.isEmpty())
        text += QStringLiteral(": «%1»").arg(english.trimmed());
    return text;
}

PageCheckResult checkPage(const QByteArray &page, WorkControl *control)
{
    PageCheckResult result;
    // The total is the page's size, so `done`, which nextByte stores as a byte index, shows how
    // far the check has got.
    if (control)
        control->total = page.size();
    Collected tidy = runTidy(page, control);
    // Any findings tidy made before the cancel are thrown away: a cancelled result has none.
    if (control && control->cancel) {
        result.cancelled = true;
        return result;
    }
    // The check's own findings come first, so after the stable sort they stay ahead of tidy's at
    // the same place.
    result.findings = ownFindings(page);
    const bool ownTitle = std::any_of(result.findings.cbegin(), result.findings.cend(),
                                      [](const PageFinding &f) { return f.kind == PageFinding::Kind::NoTitle; });
    // For example, 2 of the check's own findings and 5 tidy reports, one of them
    // MISSING_TITLE_ELEMENT while NoTitle is present, give 7, then 6 after the decrement below.
    result.total = result.findings.size() + tidy.total;
    for (PageFinding &finding : tidy.findings) {
        // The missing title is told once, by the check of its own.
        if (ownTitle && finding.code == MISSING_TITLE_ELEMENT)
            --result.total;
        else if (result.findings.size() < MaxFindings)
            result.findings.append(std::move(finding));
    }
    std::stable_sort(result.findings.begin(), result.findings.end(), [](const PageFinding &a, const PageFinding &b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return result;
}

} // namespace kv
