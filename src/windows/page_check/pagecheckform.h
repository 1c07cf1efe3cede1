#pragma once
// The results of "Проверить страницу": what the check found in the page
// editor's page, in Russian, each finding leading to its place in the page;
// and the fix for a page that does not say its character set. It is a
// window of the main window's own, built the first time the page is checked.
#include "platform/pagecheck/pagecheck.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/tform.h"
#include "platform/widgets/tlistbox.h"
#include "platform/widgets/tmemo.h"

namespace kv {

class TPageCheckForm : public TForm
{
public:
    // `page` is the page editor the window checks and leads to.
    explicit TPageCheckForm(TMemo *page);

    // Checks the page (long work with the progress box) and shows what the
    // check found; a cancelled check shows nothing new.
    void checkPage();

    TLabel *Label1;
    TListBox *ListBox1;
    TLabel *Label2;
    TButton *Button1;
    TButton *Button2;
    TButton *Button3;

    // Handlers.
    void ListBox1Click();
    void ListBox1DblClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();

private:
    void showResult(const PageCheckResult &result);
    // Puts the page editor's cursor at the start of `finding`'s place and shows it.
    void showPlace(const PageFinding &finding);

    TMemo *m_page;
    QList<PageFinding> m_findings;
};

} // namespace kv
