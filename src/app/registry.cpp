// Creating the fifteen windows: the one place that names every window
// class, and so the program's own, above the windows it makes.
#include "windows/registry.h"

#include "windows/about/aboutwindow.h"
#include "windows/component_installation/componentinstallationwindow.h"
#include "windows/main/mainwindow.h"
#include "windows/new_component/newcomponentwindow.h"
#include "windows/package_configuration/packageconfigurationwindow.h"
#include "windows/package_installation/packageinstallationwindow.h"
#include "windows/package_management/packagemanagementwindow.h"
#include "windows/page_composer/pagecomposer.h"
#include "windows/project/newpackagedialog.h"
#include "windows/project/newprojectdialog.h"
#include "windows/project/optionswindow.h"
#include "windows/project/parameterswindow.h"
#include "windows/project/templatechangewindow.h"
#include "windows/project/templatereplacewindow.h"
#include "windows/tips/tipswindow.h"

namespace kv {

// The window is recorded in creation order and handed to m_owned before FormCreate runs, so it is
// already registered while its own set-up runs.
template<class T> T *Registry::add()
{
    auto form = std::make_unique<T>();
    T *raw = form.get();
    m_order.push_back(raw);
    m_owned.push_back(std::move(form));
    raw->FormCreate();
    return raw;
}

// Only one registry may exist at a time; the assertion holds only in debug builds.
void Registry::create()
{
    Q_ASSERT(!s_current);
    s_current = new Registry;
    Registry &r = *s_current;
    // The main window is made first and made the main form before any other window is created.
    r.Form1 = r.add<TForm1>();
    TForm::setMainForm(r.Form1);
    // The other windows follow in this fixed order, so their FormCreate calls run in it too, with
    // Form14 directly after the main window.
    r.Form14 = r.add<TForm14>();
    r.Form2 = r.add<TForm2>();
    r.Form3 = r.add<TForm3>();
    r.Form4 = r.add<TForm4>();
    r.Form5 = r.add<TForm5>();
    r.Form6 = r.add<TForm6>();
    r.Form7 = r.add<TForm7>();
    r.Form8 = r.add<TForm8>();
    r.Form9 = r.add<TForm9>();
    r.Form10 = r.add<TForm10>();
    r.Form11 = r.add<TForm11>();
    r.Form15 = r.add<TForm15>();
    r.Form16 = r.add<TForm16>();
    r.Form17 = r.add<TForm17>();
}

} // namespace kv
