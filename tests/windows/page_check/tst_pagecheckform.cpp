// "Проверить страницу" and its window: the findings of the page editor's
// page, each leading to its place; the character set fix as one step of
// undo; a page without findings; a cancelled check; and a check that never
// writes anything.
#include "support/downloads.h"
#include "support/testenv.h"
#include "text/codepage.h"
#include "text/pagefacts.h"
#include "windows/main/mainwindow.h"
#include "windows/page_check/pagecheckform.h"
#include "windows/registry.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTextBlock>

using namespace kv;
using kv::test::TestEnv;

namespace {

TForm1 &main() { return *registry().Form1; }
TMemo &page() { return *main().Memo1; }

const QByteArray defaultPage = kv::test::crlfLines(
    {"<html>", "<head>", "<title>Заголовок окна</title>", "</head>", "<body>", "Здравствуйте, это моя первая страница.",
     "<br>", "Добро пожаловать!", "</body>", "</html>"});

QStringList findings(const TPageCheckForm &form)
{
    QStringList shown;
    for (int i = 0; i < form.ListBox1->count(); ++i)
        shown.append(form.ListBox1->item(i)->text());
    return shown;
}

TPageCheckForm *shownForm()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *form = dynamic_cast<TPageCheckForm *>(widget); form && form->isVisible())
            return form;
    return nullptr;
}

// Files and folders of the working folder.
QStringList entries(const TestEnv &env)
{
    return QDir(env.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestPageCheckForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultPageAndTheCharsetFix();
    void charsetFixWithoutHead();
    void choosingAFindingShowsItsPlace_data();
    void choosingAFindingShowsItsPlace();
    void pageWithoutFindingsSaysSo();
    void cancelledCheck();
    void builtWhenFirstUsed();
};

void TestPageCheckForm::defaultPageAndTheCharsetFix()
{
    TestEnv env;
    main().showForm();
    main().NCheckPage->trigger();
    TPageCheckForm *form = main().pageCheckForm();
    QVERIFY(form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("Проверка страницы"));
    QCOMPARE(findings(*form),
             (QStringList{QStringLiteral("Строка 1, символ 1: нет объявления <!DOCTYPE> в начале страницы"),
                          QStringLiteral("Строка 2, символ 1: не указана кодировка страницы: браузер может показать "
                                         "русские буквы неверно (кнопка «Добавить» укажет её)")}));
    QVERIFY(form->Label1->text().startsWith(QStringLiteral("Замечаний: 2.")));
    QVERIFY(form->Button1->isVisible());
    QCOMPARE(form->Button1->text(), QStringLiteral("Добавить"));
    QCOMPARE(page().text(), defaultPage);

    kv::test::clickShown(form->Button1);
    const QByteArray fixed = kv::test::crlfLines({"<html>", "<head>"}) + charsetDeclaration() + "\r\n"
                             + defaultPage.mid(defaultPage.indexOf("<title>"));
    QCOMPARE(page().text(), fixed);
    // Checked again: the finding is gone, and so is the fix; the new line is shown.
    QCOMPARE(findings(*form), QStringList{QStringLiteral("Строка 1, символ 1: нет объявления <!DOCTYPE> в начале страницы")});
    QVERIFY(!form->Button1->isVisible());
    QCOMPARE(page().textCursor().blockNumber(), 2);
    // "Сохранить" writes it.
    main().N12->trigger();
    QCOMPARE(env.read(QStringLiteral("SaveCode.txt")), fixed);
    // One step of undo.
    main().N19->trigger();
    QCOMPARE(page().text(), defaultPage);
    QVERIFY(!page().document()->isUndoAvailable());
    QVERIFY(env.services.calls.isEmpty());
}

void TestPageCheckForm::charsetFixWithoutHead()
{
    TestEnv env;
    const QByteArray text = kv::cp("<html>\r\n<body>Привет</body>\r\n</html>\r\n");
    page().setText(text);
    main().NCheckPage->trigger();
    TPageCheckForm *form = main().pageCheckForm();
    kv::test::clickShown(form->Button1);
    QCOMPARE(page().text(), text);
    QVERIFY(!page().document()->isUndoAvailable());
    QVERIFY2(form->Label2->text().startsWith(QStringLiteral("На странице нет тэга <head>. Напишите после <html> строку "
                                                            "<head>, за ней строку <meta http-equiv=\"Content-Type\"")),
             qPrintable(form->Label2->text()));
    // The check wrote nothing: the working folder is as it was.
    QCOMPARE(entries(env), QStringList{QStringLiteral("drive_c")});
}

void TestPageCheckForm::choosingAFindingShowsItsPlace_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("finding");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("selected");
    QByteArray head = kv::test::crlfLines({"<!DOCTYPE html>", "<html><head><meta charset=\"windows-1251\">",
                                           "<title>Страница</title></head><body>"});
    // Long lines wrap on screen; the line still counts as one.
    const QByteArray longLine = QByteArray("слово ").repeated(300);
    QTest::newRow("unclosed tag") << head + kv::cp("<p>Текст <b>жирный</p>\r\n</body></html>\r\n") << 0
                                  << QStringLiteral("Строка 4, символ 10: нет закрывающего тэга </b> перед </p>") << 3 << 9
                                  << QStringLiteral("<b>");
    QTest::newRow("after long lines")
        << head + kv::cp(longLine) + "\r\n" + kv::cp(longLine) + kv::cp("\r\n\t<p>x</div>\r\n</body></html>\r\n") << 0
        << QStringLiteral("Строка 6, символ 6: здесь лишний тэг </div>") << 5 << 5 << QStringLiteral("</div>");
}

void TestPageCheckForm::choosingAFindingShowsItsPlace()
{
    QFETCH(QByteArray, text);
    QFETCH(int, row);
    QFETCH(QString, finding);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, selected);
    TestEnv env;
    main().showForm();
    page().setText(text);
    main().NCheckPage->trigger();
    TPageCheckForm *form = main().pageCheckForm();
    QCOMPARE(form->ListBox1->item(row)->text(), finding);
    // A click on it: the cursor goes there and the page editor shows it.
    const QRect place = form->ListBox1->visualItemRect(form->ListBox1->item(row));
    QTest::mouseClick(form->ListBox1->viewport(), Qt::LeftButton, {}, place.center());
    const QTextCursor cursor = page().textCursor();
    QCOMPARE(cursor.blockNumber(), line);
    QCOMPARE(cursor.positionInBlock(), column);
    // What stands there is selected, so that it shows while the list has the keyboard.
    QCOMPARE(cursor.selectedText(), selected);
    QVERIFY(page().viewport()->rect().contains(page().cursorRect()));
    // Enter leads on to the page editor, which takes the keyboard.
    QTest::keyClick(form->ListBox1, Qt::Key_Return);
    QCOMPARE(page().textCursor().blockNumber(), line);
    QTRY_COMPARE(QApplication::focusWidget(), &page());
    QCOMPARE(page().text(), text);
}

void TestPageCheckForm::pageWithoutFindingsSaysSo()
{
    TestEnv env;
    const QByteArray text = kv::test::crlfLines({"<!DOCTYPE html>", "<html>", "<head>", "<meta charset=\"windows-1251\">",
                                                 "<title>Моя страница</title>", "</head>", "<body>",
                                                 "<p>Всё написано верно.</p>", "</body>", "</html>"});
    page().setText(text);
    main().NCheckPage->trigger();
    TPageCheckForm *form = main().pageCheckForm();
    QVERIFY(form->isVisible());
    QCOMPARE(findings(*form), QStringList());
    QCOMPARE(form->Label1->text(), QStringLiteral("Замечаний нет: страница написана верно."));
    QVERIFY(!form->Button1->isVisible());
    QCOMPARE(page().text(), text);
}

void TestPageCheckForm::cancelledCheck()
{
    TestEnv env;
    const QByteArray text = defaultPage.repeated(20);
    page().setText(text);
    {
        kv::test::CancelEveryProgressBox cancel;
        main().NCheckPage->trigger();
        QCOMPARE(cancel.cancelled, 1);
    }
    // Nothing is shown, and the page is as it was.
    QVERIFY(!shownForm());
    QCOMPARE(page().text(), text);
    QVERIFY(!page().document()->isUndoAvailable());

    // Shown before: what it showed is taken away.
    main().NCheckPage->trigger();
    TPageCheckForm *form = main().pageCheckForm();
    QVERIFY(form->ListBox1->count() > 0);
    {
        kv::test::CancelEveryProgressBox cancel;
        kv::test::clickShown(form->Button2);
    }
    QVERIFY(form->isVisible());
    QCOMPARE(form->ListBox1->count(), 0);
    QCOMPARE(form->Label1->text(), QStringLiteral("Проверка отменена."));
    QVERIFY(!form->Button1->isVisible());
    QCOMPARE(entries(env), QStringList{QStringLiteral("drive_c")});
}

void TestPageCheckForm::builtWhenFirstUsed()
{
    TestEnv env;
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!dynamic_cast<TPageCheckForm *>(widget));
    main().NCheckPage->trigger();
    QVERIFY(shownForm());
    // It is not one of the registry's windows, and closing it ends nothing.
    for (TForm *form : registry().forms())
        QVERIFY(form != shownForm());
    kv::test::clickShown(shownForm()->Button3);
    QVERIFY(!shownForm());
}

QTEST_MAIN(TestPageCheckForm)
#include "tst_pagecheckform.moc"
