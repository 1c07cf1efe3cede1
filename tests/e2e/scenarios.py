"""End-to-end scenarios: each is a function (program, supplied, screens) that
runs one Session of the real program and raises on a fault. Register a new
one with @scenario; it then runs in the e2e CTest test and can be run alone
by name (e2e.py PROGRAM SUPPLIED NAME).
"""
import os
import re
import shutil
import subprocess
import time
import urllib.parse

from kvarnis_e2e import APP_TITLE, Session, Skip, check, wait_until

ALL = {}


def scenario(function):
    ALL[function.__name__] = function
    return function


def cp1251(text):
    return text.encode("cp1251")


def crlf(*lines):
    return b"".join(cp1251(line) + b"\r\n" for line in lines)


DEFAULT_PAGE = crlf("<html>", "<head>", "<title>Заголовок окна</title>", "</head>", "<body>",
                    "Здравствуйте, это моя первая страница.", "<br>", "Добро пожаловать!", "</body>", "</html>")

TEMPLATE = crlf("<html>", "<head>", "<title></title>", "</head>", "<body>", "Здравствуйте, это моя первая ",
                "страница.", "<br>", "Добро пожаловать!", "</body>", "</html>")

TIPS = "Советы"
NEW_PROJECT = "Создание нового проекта"
NEW_PACKAGE = "Создание нового пакета"
PARAMETERS = "Параметры проекта"
TEMPLATE_CHANGE = "Проект: Изменение шаблона"
TEMPLATE_REPLACE = "Проект:Замена шаблона"
NEW_COMPONENT = "Компоненты: Новый компонент, создание нового компонента"
INSTALLATION = "Компоненты: Установка компонента"  # the component and the package installation windows
COMPOSER = "Компоненты: Создание нового компонента"
CONFIGURATION = "Компоненты: Конфигурация пакетов"
OPTIONS = "Опции проекта"
MANAGEMENT = "Управление пакетами, шаблонами, тэгами"
ABOUT = "О программе..."

SERVER_FILES = {
    "/hdd/DB/codes.zip": b"PK\x05\x06" + b"\0" * 18,
    "/hdd/text/RU.txt": crlf("Версия 2.0"),
    "/hdd/text/RUa.txt": crlf("1 сентября"),
    "/hdd/text/RUb.txt": crlf("Пакет тэгов", "Пакет шаблонов"),
    "/hdd/text/RUc.txt": crlf("Новые тэги"),
}


def close_tips(s):
    """The tips window opens by itself a second after start; close it."""
    tips = s.window(TIPS, wait=15)
    s.close_window(tips)
    s.window_gone(TIPS)
    s.check_running("after the tips window closed")


def page_text(s):
    return s.text(s.text_box(s.main, "Код страницы"))


def open_window(s, menu_path, title, index=0):
    s.menu(*menu_path)
    return wait_until(lambda: [w for w in s.windows() if w.name == title][index:index + 1], 10, 0.05,
                      "the window " + repr(title))[0]


def installation_window(s, which):
    """The component (Form8) and package (Form11) installation windows share a
    caption; the package one has "Загрузить все" missing and "Показать" present."""
    for w in s.windows():
        if w.name == INSTALLATION:
            names = {b.name for b in s.find_all(w, "push button")}
            if (which == "package") == ("Показать" in names):
                return w
    return None


@scenario
def quit_policy(program, supplied, screens):
    """The program ends when, and only when, the main window closes: boxes
    answered while no window of the program is active, and other windows
    closed in any order, never end it."""
    with Session(program, supplied, screens, SERVER_FILES) as s:
        close_tips(s)

        # The template windows: "Изменить" > "Да" > "Продолжить" > OK.
        form2 = open_window(s, ("Файл", "Новый...", "Проект"), NEW_PROJECT)
        s.press(s.button(form2, "Сохранить"))
        wait_until(lambda: s.enabled(s.button(form2, "Создать...")), 5, 0.05, "Создать... enabled")
        s.press(s.button(form2, "Создать..."))
        form5 = s.window(TEMPLATE_CHANGE)
        s.press(s.button(form5, "Изменить"))
        form6 = s.window(TEMPLATE_REPLACE)
        s.press(s.button(form6, "Да"))
        s.window_gone(TEMPLATE_REPLACE)
        s.focus_nothing()
        s.press(s.button(form5, "Продолжить"))
        s.answer_box("enter", expect="Новый проект создан успешно!")
        s.window_gone(TEMPLATE_CHANGE)
        template = page_text(s)
        check(template == TEMPLATE.decode("cp1251").replace("\r\n", "\n"), "the template is the page: %r" % template)
        check(s.read("Code.txt") == TEMPLATE, "Да wrote the template to Code.txt")

        # The error box of "Загрузить все", answered with a click on OK.
        os.remove(s.path("update/Code5.txt"))
        form8 = open_window(s, ("Компоненты", "Установка компонента..."), INSTALLATION)
        s.focus_nothing()
        s.press(s.button(form8, "Загрузить все"))
        text = s.answer_box("click", expect="Cannot open file")
        check(text.endswith(".") and "code5.txt" in text.lower(), "error box text %r" % text)

        # "Начать установку" > OK with no window active.
        s.focus_nothing()
        s.press(s.button(form8, "Начать установку"))
        s.answer_box("enter", expect="Чтобы начать установку нажмите установить ещё раз.")

        # A download message with no window of the program active.
        s.menu("Компоненты", "Установка пакета...")
        form11 = wait_until(lambda: installation_window(s, "package"), 10, 0.05, "the package installation window")
        s.focus_nothing()
        s.press(s.button(form11, "Загрузить"))
        s.answer_box("enter", expect="SUCCESFUL")
        s.wait_opened(1)

        # Other windows closed in any order; then the page is still there.
        s.close_window(form11)
        s.close_window(form8)
        wait_until(lambda: not [w for w in s.windows() if w.name == INSTALLATION], 10, 0.05, "the windows to close")
        time.sleep(0.5)
        s.check_running("after the other windows closed")
        check(page_text(s) == template, "the page editor keeps its page")

        # "Выход" ends it, with exit code 0.
        s.menu("Файл", "Выход")
        wait_until(lambda: not s.running(), 10, 0.05, "the program to end")
        check(s.proc.returncode == 0, "exit code %s" % s.proc.returncode)


def file_url(s, relative):
    return "file://" + os.path.join(s.work, relative)


def status_text(s):
    bar = s.find(s.main, "status bar")
    labels = [l for l in s.find_all(bar, "label")]
    return labels[0].name if labels else ""


@scenario
def main_window(program, supplied, screens):
    """The page editor and its commands: compile and start, save, load,
    close, typing, shell-open of the page, the help and the web site, and the
    error box of a missing file answered while no window is active."""
    with Session(program, supplied, screens, SERVER_FILES) as s:
        tips = s.window(TIPS, wait=15)
        s.screenshot("Form14", tips)
        s.click(s.button(tips, "Следующий совет"))
        wait_until(lambda: s.text(s.text_box(tips, "Совет")) != "Чтобы начать свой проект, нажмите Файл->Новый->Проект.\n",
                   5, 0.05, "the next tip")
        check(s.text(s.text_box(tips, "Совет")).replace("\n", "\r\n").encode("cp1251") == s.read("help/info/help001.txt"),
              "the first tip file is shown")
        s.close_window(tips)
        s.window_gone(TIPS)
        s.screenshot("Form1", s.main)

        s.menu("Проект", "Компилировать проект")
        wait_until(lambda: s.exists("Web.html"), 10, 0.05, "Web.html")
        for name in ("SaveWeb.txt", "WebProject.html", "Project.wp", "SaveCode.txt", "Web.html"):
            check(s.read(name) == DEFAULT_PAGE, name + " holds the default page")
        check(s.wait_opened(1) == [file_url(s, "Web.html")], "the page opens in the browser: %r" % s.opened())
        wait_until(lambda: status_text(s) == "Веб-проект уже запущен", 5, 0.05, "the status text")

        # Typed text, Cyrillic included, saved in the program's code page.
        s.type_into(s.text_box(s.main, "Код страницы"), "<p>Привет, мир</p>")
        wait_until(lambda: page_text(s) == "<p>Привет, мир</p>", 10, 0.05, "the typed text", lambda: page_text(s))
        s.menu("Файл", "Сохранить")
        wait_until(lambda: s.exists("SaveCode.txt") and s.read("SaveCode.txt") == cp1251("<p>Привет, мир</p>"),
                   5, 0.05, "SaveCode.txt with the typed text")

        # "Загрузить код" without a code.txt: the error box, no window active.
        s.focus_nothing()
        s.press(s.button(s.main, "Загрузить код"))
        text = s.answer_box("click", expect="Cannot open file")
        check(os.path.join(s.work, "code.txt") in text and text.endswith(".") and not text.endswith(".."),
              "error box: %r" % text)
        check(page_text(s) == "<p>Привет, мир</p>", "the page editor keeps its text")

        s.menu("Файл", "Закрыть")
        wait_until(lambda: page_text(s) == "Файл закрыт.", 5, 0.05, "Файл закрыт.")

        # Shell-open: the help, the web site, "Удалить из проекта..." runs DELWEB.BAT.
        s.menu("Справка", "Справочная информация")
        s.menu("Справка", "Сайт программы")
        s.menu("Справка", "Тех. поддержка")
        opened = s.wait_opened(4)
        check(opened[1:] == [file_url(s, "help/help.chm"), "http://kvarnis.ru", "http://kvarnis.ru/forum/2"],
              "opened %r" % opened)
        s.menu("Проект", "Удалить из проекта...")
        wait_until(lambda: not s.exists("Web.html"), 10, 0.05, "DELWEB.BAT to remove Web.html")
        s.check_running()


@scenario
def open_project(program, supplied, screens):
    """"Открыть проект...": a chosen project loads; cancel and a typed name of
    no file change nothing and show nothing."""
    with Session(program, supplied, screens, SERVER_FILES) as s:
        close_tips(s)
        with open(s.path("my.wp"), "wb") as f:
            f.write(b"<b>project</b>\n")
        before = page_text(s)

        def dialog():
            return wait_until(lambda: [w for w in s.windows() if w.getRoleName() == "dialog" and w.name != APP_TITLE],
                              10, 0.05, "the file dialog")[0]

        def name_box(d):
            return [e for e in s.find_all(d, "text") if s.enabled(e)][0]

        # Cancel.
        s.menu("Файл", "Открыть проект...")
        d = dialog()
        s.screenshot("OpenDialog", d)
        s.key("Escape")
        s.window_gone(d.name)
        check(page_text(s) == before and s.no_box(), "cancel changes nothing")

        # A typed name of a file that does not exist: accepted, nothing happens.
        s.menu("Файл", "Открыть проект...")
        d = dialog()
        s.type_into(name_box(d), "nothing.wp")
        s.key("Return")
        s.window_gone(d.name)
        time.sleep(0.5)
        check(s.no_box() and page_text(s) == before, "a missing project changes nothing and shows nothing")
        check(len(s.windows()) == 1, "no other window: %r" % [w.name for w in s.windows()])

        # A real project file, chosen by name.
        s.menu("Файл", "Открыть проект...")
        d = dialog()
        s.type_into(name_box(d), "my.wp")
        s.key("Return")
        s.window_gone(d.name)
        wait_until(lambda: page_text(s) == "<b>project</b>\n", 10, 0.05, "the project in the page editor")
        s.check_running()


@scenario
def project_windows(program, supplied, screens):
    """The new-project and new-package dialogs, the template windows ("Нет"
    keeps Code.txt), the project parameters and the project options."""
    with Session(program, supplied, screens, SERVER_FILES) as s:
        close_tips(s)
        form2 = open_window(s, ("Файл", "Новый...", "Проект"), NEW_PROJECT)
        s.screenshot("Form2", form2)
        s.type_into(s.text_box(form2, "Заголовок проекта:"), "Мой сайт")
        s.press(s.button(form2, "Сохранить"))
        wait_until(lambda: s.exists("options1.txt") and s.read("options1.txt") == cp1251("Мой сайт"), 5, 0.05,
                   "options1.txt", lambda: s.exists("options1.txt") and s.read("options1.txt"))
        # options2.txt is written just after options1.txt.
        wait_until(lambda: s.exists("options2.txt") and s.read("options2.txt") == crlf("Здесь будет ваше описание проекта..."),
                   5, 0.05, "options2.txt", lambda: s.exists("options2.txt") and s.read("options2.txt"))
        s.press(s.button(form2, "Создать..."))
        form5 = s.window(TEMPLATE_CHANGE)
        s.window_gone(NEW_PROJECT)
        wait_until(lambda: s.main.name == "Мой сайт", 5, 0.05, "the main window's caption")
        s.screenshot("Form5", form5)
        s.press(s.button(form5, "Изменить"))
        form6 = s.window(TEMPLATE_REPLACE)
        s.screenshot("Form6", form6)
        s.press(s.button(form6, "Нет"))
        s.window_gone(TEMPLATE_REPLACE)
        check(not s.exists("Code.txt"), "Нет writes nothing")
        s.close_window(form5)
        s.window_gone(TEMPLATE_CHANGE)
        # The boxes still carry the application title, not the new caption.
        s.focus_nothing()
        s.press(s.button(s.main, "Загрузить код"))
        s.answer_box("enter", expect="Cannot open file")

        form3 = open_window(s, ("Файл", "Новый...", "Пакет"), NEW_PACKAGE)
        s.screenshot("Form3", form3)
        s.press(s.button(form3, "Отмена создания"))
        s.window_gone(NEW_PACKAGE)

        form4 = open_window(s, ("Запуск", "Параметры"), PARAMETERS)
        s.screenshot("Form4", form4)
        s.press(s.button(form4, "Закрыть"))
        s.window_gone(PARAMETERS)

        form15 = open_window(s, ("Проект", "Опции проекта..."), OPTIONS)
        s.screenshot("Form15", form15)
        s.click(s.find(form15, "check box", "Расрешить просмотр web.html"))
        bar = s.find(s.main, "menu bar")
        view = s.find_all(s.find(bar, "menu item", "Проект"), "menu item", "Просмотр кода", showing=False)[0]
        wait_until(lambda: not s.enabled(view), 5, 0.05, "Просмотр кода disabled")
        s.press(s.button(form15, "Закрыть"))
        s.window_gone(OPTIONS)
        s.menu("Проект", "Опции проекта...")  # enables it again
        wait_until(lambda: s.enabled(view), 5, 0.05, "Просмотр кода enabled")
        s.check_running()


@scenario
def component_windows(program, supplied, screens):
    """The new-component window, the page composer, the package configuration
    window (real clicks on its stack of "Сохранить" buttons) and the
    component installation window."""
    with Session(program, supplied, screens, SERVER_FILES) as s:
        close_tips(s)
        # New component: fill the background, assemble, view, continue.
        form7 = open_window(s, ("Компоненты", "Новый компонент..."), NEW_COMPONENT)
        s.screenshot("Form7", form7)
        s.press(s.button(form7, "Залить фон"))
        s.press(s.button(form7, "Собрать код"))
        view = s.button(form7, "Просмотр в браузере")
        wait_until(lambda: s.enabled(view), 5, 0.05, "Просмотр в браузере enabled")
        s.press(view)
        wait_until(lambda: s.exists("Code.html"), 5, 0.05, "Code.html")
        check(b'<body text="#336699" bgcolor="#000000">' in s.read("Code.html"), "the background is in Code.html")
        check(s.wait_opened(1) == [file_url(s, "Code.html")], "Code.html opens: %r" % s.opened())
        s.press(s.button(form7, "Продолжить"))
        s.window_gone(NEW_COMPONENT)
        check(page_text(s).replace("\n", "\r\n").encode("cp1251") == s.read("Code.html"), "the page is the component")

        # Page composer: a colour, then "Компиляция".
        form9 = open_window(s, ("Компоненты", "Создание компонента"), COMPOSER)
        s.screenshot("Form9", form9)
        s.press(s.button(form9, "Синий"))
        wait_until(lambda: s.text(s.text_box(form9, "Шрифт")) == '<font color="#0000FF"></font>', 5, 0.05,
                   "the colour tag")
        s.press(s.button(form9, "Компиляция"))
        wait_until(lambda: s.exists("Code.txt"), 5, 0.05, "Code.txt")
        check(s.read("Web.html") == s.read("Code.txt") and b'<font color="#0000FF"></font>' in s.read("Web.html"),
              "the composed page")
        check(s.wait_opened(2)[1] == file_url(s, "Web.html"), "Web.html opens")
        s.close_window(form9)
        s.window_gone(COMPOSER)

        # Package configuration: open a code file, edit it, save with a real
        # click where all the "Сохранить" buttons lie on each other.
        form10 = open_window(s, ("Компоненты", "Конфигурация пакетов..."), CONFIGURATION)
        s.screenshot("Form10", form10)
        s.press(s.button(form10, "<html>"))
        code = [t for t in s.find_all(form10, "text")][0]
        wait_until(lambda: s.text(code) == "<html>\n", 5, 0.05, "Code1.txt in the frame", lambda: s.text(code))
        s.type_into(code, "<html lang=\"ru\">")
        saves = s.find_all(form10, "push button", "Сохранить")
        s.click(saves[-1])
        wait_until(lambda: s.read("update/Code1.txt") == b'<html lang="ru">', 5, 0.05, "update/Code1.txt saved")
        # A colour: its hidden button now lies on top and saves to Code8.txt.
        before8 = s.read("update/Code8.txt")
        s.press(s.button(form10, "Красный"))
        wait_until(lambda: s.text(code) == '<font color="#FF0000"></font>', 5, 0.05, "the colour tag")
        s.click(s.find_all(form10, "push button", "Сохранить")[-1])
        wait_until(lambda: s.read("update/Code8.txt") != before8, 5, 0.05, "update/Code8.txt saved")
        check(s.read("update/Code8.txt") == b'<font color="#FF0000"></font>', "the tag went to Code8.txt")
        check(s.read("update/Code1.txt") == b'<html lang="ru">', "Code1.txt untouched")
        s.close_window(form10)
        s.window_gone(CONFIGURATION)

        # Component installation: load all, install into Code.txt.
        form8 = open_window(s, ("Компоненты", "Установка компонента..."), INSTALLATION)
        s.screenshot("Form8", form8)
        s.press(s.button(form8, "Загрузить все"))
        wait_until(lambda: s.text(s.text_box(form8, "Открытие документа")) == '<html lang="ru">', 5, 0.05,
                   "the fragments loaded")
        s.press(s.button(form8, "Начать установку"))
        s.answer_box("enter", expect="Файл Code.txt будет автоматически изменен!")
        s.press(s.button(form8, "Установить"))
        wait_until(lambda: s.read("Code.txt").startswith(b'<html lang="ru">'), 5, 0.05, "Code.txt installed")
        expected = b"".join(s.read("update/Code%d.txt" % n) for n in range(1, 11))
        check(s.read("Code.txt") == expected, "Code.txt joins the ten code files")
        s.menu("Запуск", "Старт проекта")  # still disabled: nothing happens
        time.sleep(0.3)
        check(len(s.opened()) == 2, "a disabled item does nothing")
        s.check_running()


@scenario
def package_windows(program, supplied, screens):
    """Downloads through a local update server (one missing), the text files
    shown, "Удалить"; the package management batch files; the About window."""
    files = dict(SERVER_FILES)
    del files["/hdd/text/RUb.txt"]
    with Session(program, supplied, screens, files) as s:
        close_tips(s)
        s.menu("Компоненты", "Установка пакета...")
        form11 = wait_until(lambda: installation_window(s, "package"), 10, 0.05, "the package installation window")
        s.screenshot("Form11", form11)
        s.focus_nothing()
        s.press(s.button(form11, "Обновить"))
        s.answer_box("enter", expect="Информация успешно загружена с сервера <update.kvarnis.ru>")
        s.answer_box("click", expect="Информация успешно загружена")
        s.answer_box("escape", expect="Нет соединения с сервером <update.kvarnis.ru>")
        s.answer_box("enter", expect="Информация успешно загружена")
        temp = "file://" + s.temp + "/"
        check(s.wait_opened(3) == [temp + "RU.txt", temp + "RUa.txt", temp + "RUc.txt"], "opened %r" % s.opened())
        s.press(s.button(form11, "Показать"))
        text = s.answer_box("enter")  # RUb.txt is missing: its reading error
        check(text, "an error for the missing file")
        check(s.text(s.text_box(form11, "Версия компонента:")) == "Версия 2.0\n", "RU.txt shown")
        check(s.text(s.text_box(form11, "Дата упаковки:")) == "1 сентября\n", "RUa.txt shown")
        s.press(s.button(form11, "Удалить"))
        wait_until(lambda: not os.path.exists(os.path.join(s.temp, "RU.txt")), 10, 0.05, "delcodes.bat")
        s.close_window(form11)

        form16 = open_window(s, ("Опции", "Изменение пакетной коллекции"), MANAGEMENT)
        s.screenshot("Form16", form16)
        s.press(s.button(form16, "Создать копию пакетов"))
        wait_until(lambda: os.path.exists(s.path("update/backup/Code10.txt")), 10, 0.05, "create.bat")
        s.close_window(form16)

        # "Tavrel.exe" stands in for the system-information tool here.
        if os.path.lexists(s.path("Tavrel.exe")):
            os.remove(s.path("Tavrel.exe"))
        with open(s.path("Tavrel.exe"), "w") as f:
            f.write("#!/bin/sh\npwd > tavrel.txt\n")
        os.chmod(s.path("Tavrel.exe"), 0o755)
        form17 = open_window(s, ("Справка", "О программе..."), ABOUT)
        s.screenshot("Form17", form17)
        s.press(s.button(form17, "Информация о системе..."))
        wait_until(lambda: s.exists("tavrel.txt") and s.read("tavrel.txt") == (s.work + "\n").encode(), 10, 0.05,
                   "Tavrel.exe started in the working folder")
        s.press(s.button(form17, "Закрыть"))
        s.window_gone(ABOUT)
        s.check_running()


@scenario
def error_boxes(program, supplied, screens):
    """Files that cannot be opened or created, and a download that fails:
    each shows its box, answered in turn by Enter, a click and Esc, with and
    without an active window; the command stops there and the program goes on."""
    files = dict(SERVER_FILES)
    del files["/hdd/DB/codes.zip"]
    with Session(program, supplied, screens, files) as s:
        tips = s.window(TIPS, wait=15)
        os.remove(s.path("help/info/help001.txt"))
        s.click(s.button(tips, "Следующий совет"))
        text = s.answer_box("enter", expect="Cannot open file")
        check(os.path.join(s.work, "help", "info", "help001.txt") in text, "the tip file's path: %r" % text)
        check(len(s.find_all(tips, "push button", "Следующий совет")) == 1, "the tip buttons stay as they were")
        s.close_window(tips)
        s.window_gone(TIPS)

        # The toolbar's "Загрузить сохранённый код" without a SaveCode.txt.
        s.focus_nothing()
        s.press(s.button(s.main, "Загрузить сохранённый код"))
        s.answer_box("escape", expect="SaveCode.txt")
        check(page_text(s).replace("\n", "\r\n").encode("cp1251") == DEFAULT_PAGE, "the page editor keeps its text")

        # The package configuration window: a missing code file, then a save
        # into a folder that is gone.
        form10 = open_window(s, ("Компоненты", "Конфигурация пакетов..."), CONFIGURATION)
        os.remove(s.path("update/Code2.txt"))
        s.focus_nothing()
        s.press(s.button(form10, "<head>"))
        s.answer_box("click", expect="Code2.txt")
        s.press(s.button(form10, "<html>"))
        code = s.find_all(form10, "text")[0]
        wait_until(lambda: s.text(code) == "<html>\n", 5, 0.05, "Code1.txt in the frame")
        os.rename(s.path("update"), s.path("update.moved"))
        s.click(s.find_all(form10, "push button", "Сохранить")[-1])
        text = s.answer_box("enter", expect="Cannot create file")
        check(os.path.join(s.work, "update", "Code1.txt") in text, "the path of the file: %r" % text)
        check(not os.path.exists(s.path("update")), "no folder is created")
        s.close_window(form10)

        # A download that fails: its message, with no window active.
        s.menu("Компоненты", "Установка пакета...")
        form11 = wait_until(lambda: installation_window(s, "package"), 10, 0.05, "the package installation window")
        s.focus_nothing()
        s.press(s.button(form11, "Загрузить"))
        text = s.answer_box("click", expect="Нет соединения с сервером <update.kvarnis.ru>")
        check(text.endswith("http://update.kvarnis.ru/hdd/DB/codes.zip"), "the failing address: %r" % text)
        check(not os.path.exists(os.path.join(s.temp, "codes.ZIP")) and s.opened() == [], "nothing stored or opened")
        s.check_running()


@scenario
def close_box_of_main_window(program, supplied, screens):
    """The main window's close box ends the program at once, with other
    windows open and unsaved text, without asking."""
    with Session(program, supplied, screens, SERVER_FILES) as s:
        s.window(TIPS, wait=15)
        open_window(s, ("Компоненты", "Создание компонента"), COMPOSER)
        s.type_into(s.text_box(s.main, "Код страницы"), "unsaved")
        s.close_window(s.main)
        wait_until(lambda: not s.running(), 10, 0.05, "the program to end")
        check(s.proc.returncode == 0, "exit code %s" % s.proc.returncode)
        check(not s.exists("SaveCode.txt") and not s.exists("Web.html"), "nothing saved")


def shown(data):
    """A file's Windows-1251 text as a text box shows it."""
    return data.decode("cp1251").replace("\r\n", "\n")


def paste_button(s):
    return wait_until(lambda: [b for b in s.find_all(s.main, "push button") if b.name.strip() == "Вставить..."],
                      5, 0.05, "the button Вставить...")[0]


@scenario
def paste_with_empty_clipboard(program, supplied, screens):
    """Pasting while nothing is on the clipboard, from the menu, the side
    button and Ctrl+V, changes nothing; text the program copied pastes."""
    with Session(program, supplied, screens, SERVER_FILES) as s:
        close_tips(s)
        check(s.x.selection_owner() == 0, "nobody owns the clipboard")
        default = shown(DEFAULT_PAGE)
        s.menu("Правка", "Вставить")
        s.press(paste_button(s))
        memo = s.text_box(s.main, "Код страницы")
        s.click(memo)
        wait_until(lambda: s.states(memo).contains(s.atspi.STATE_FOCUSED), 5, 0.05, "the keyboard in the page editor")
        s.key("ctrl+v")
        time.sleep(0.5)
        s.check_running("after pasting from an empty clipboard")
        check(page_text(s) == default and s.no_box(), "the page editor keeps its page: %r" % page_text(s))

        # Copy the whole page, then paste it at its end.
        s.menu("Правка", "Выделить всё")
        s.menu("Правка", "Копировать")
        wait_until(lambda: s.x.selection_owner() != 0, 5, 0.05, "the page on the clipboard")
        s.click(memo)
        s.key("ctrl+End")
        s.press(paste_button(s))
        wait_until(lambda: page_text(s) == default + default, 5, 0.05, "the page pasted at its end", lambda: page_text(s))
        s.check_running()


@scenario
def delete_then_undo(program, supplied, screens):
    """"Удалить", the toolbar's red cross and "Закрыть" each replace the whole
    page; "Вернуть назад" right after brings it back byte for byte."""
    with Session(program, supplied, screens, SERVER_FILES) as s:
        close_tips(s)

        def undo_and_save(expected):
            s.menu("Правка", "Вернуть назад")
            wait_until(lambda: page_text(s) == shown(expected), 5, 0.05, "the page back", lambda: page_text(s))
            if s.exists("SaveCode.txt"):
                os.remove(s.path("SaveCode.txt"))
            s.menu("Файл", "Сохранить")
            wait_until(lambda: s.exists("SaveCode.txt") and s.read("SaveCode.txt") == expected, 5, 0.05,
                       "SaveCode.txt with the page", lambda: s.exists("SaveCode.txt") and s.read("SaveCode.txt"))

        s.menu("Правка", "Удалить")
        wait_until(lambda: page_text(s) == "", 5, 0.05, "an empty page editor", lambda: page_text(s))
        undo_and_save(DEFAULT_PAGE)

        s.press(s.button(s.main, "Удалить весь текст"))
        wait_until(lambda: page_text(s) == "", 5, 0.05, "an empty page editor", lambda: page_text(s))
        undo_and_save(DEFAULT_PAGE)

        typed = "<p>Привет, мир</p>"
        s.type_into(s.text_box(s.main, "Код страницы"), typed)
        s.menu("Файл", "Закрыть")
        wait_until(lambda: page_text(s) == "Файл закрыт.", 5, 0.05, "Файл закрыт.", lambda: page_text(s))
        undo_and_save(cp1251(typed))
        s.check_running()


@scenario
def update_server(program, supplied, screens):
    """The package installation window against the project's own update
    server (scripts/update-server serving the build's server folder): four
    texts downloaded and shown as they are, the archive stored unchanged."""
    server = os.path.join(os.path.dirname(os.path.abspath(supplied)), "server")  # laid out by the build beside it
    texts = ("RU.txt", "RUa.txt", "RUb.txt", "RUc.txt")
    check(os.path.isdir(server), "no update server folder %s: build the project first" % server)
    with Session(program, supplied, screens, server_root=server) as s:
        close_tips(s)
        s.menu("Компоненты", "Установка пакета...")
        form11 = wait_until(lambda: installation_window(s, "package"), 10, 0.05, "the package installation window")
        s.press(s.button(form11, "Обновить"))
        for _ in texts:
            s.answer_box("enter", expect="Информация успешно загружена с сервера <update.kvarnis.ru>")
        temp = "file://" + s.temp + "/"
        check(s.wait_opened(4) == [temp + name for name in texts], "opened %r" % s.opened())
        s.press(s.button(form11, "Показать"))
        for label, name in zip(("Версия компонента:", "Дата упаковки:", "Содержание пакетов:", "Описание:"), texts):
            with open(os.path.join(server, "hdd", "text", name), "rb") as f:
                expected = shown(f.read())
            box = s.text_box(form11, label)
            wait_until(lambda: s.text(box) == expected, 5, 0.05, name + " in its box", lambda: s.text(box))
        check(s.no_box(), "no box after Показать")

        s.press(s.button(form11, "Загрузить"))
        s.answer_box("enter", expect="Соединение с сервером <update.kvarnis.ru> = SUCCESFUL!")
        check(s.wait_opened(5)[4] == temp + "codes.ZIP", "the archive opens: %r" % s.opened())
        with open(os.path.join(server, "hdd", "DB", "codes.zip"), "rb") as f:
            archive = f.read()
        with open(os.path.join(s.temp, "codes.ZIP"), "rb") as f:
            check(f.read() == archive, "codes.ZIP is the server's codes.zip")
        s.check_running()


RESTORE_NOTICE = "Есть страница прошлого запуска: Файл > Восстановить страницу"


def restore_and_save(s, line):
    """The next run: its notice, "Восстановить страница", then "Сохранить"
    writes the page that was lost."""
    wait_until(lambda: status_text(s) == RESTORE_NOTICE, 10, 0.1, "the notice of the earlier page",
               lambda: status_text(s))
    close_tips(s)
    check(page_text(s) == shown(DEFAULT_PAGE), "the next run starts with the default page")
    s.menu("Файл", "Восстановить страницу")
    wait_until(lambda: page_text(s) == line, 5, 0.05, "the page back", lambda: page_text(s))
    check(status_text(s).startswith("Восстановлена страница от "), "status %r" % status_text(s))
    s.screenshot("restored page", s.main)
    s.menu("Файл", "Сохранить")
    wait_until(lambda: s.exists("SaveCode.txt") and s.read("SaveCode.txt") == cp1251(line), 5, 0.05,
               "SaveCode.txt with the typed line", lambda: s.exists("SaveCode.txt") and s.read("SaveCode.txt"))
    s.check_running()


@scenario
def page_back_after_kill(program, supplied, screens):
    """A line typed and never saved, then the program killed (kill -9): the
    next start says there is a page of the last run, "Восстановить страницу"
    brings it back, and "Сохранить" writes it."""
    with Session(program, supplied, screens, SERVER_FILES) as s:
        close_tips(s)
        line = "<p>Набрано и не сохранено</p>"
        s.type_into(s.text_box(s.main, "Код страницы"), line)
        # The journal is written about a second after the typing stops.
        wait_until(lambda: cp1251(line) in s.journals(), 5, 0.1, "the page's journal", s.journals)
        s.kill()
        check(not s.exists("SaveCode.txt"), "nothing saved")
        s.restart()
        restore_and_save(s, line)


@scenario
def page_back_after_close_box(program, supplied, screens):
    """A line typed, then at once the main window's close box: the program
    ends without asking, and the next start brings the line back."""
    with Session(program, supplied, screens, SERVER_FILES) as s:
        close_tips(s)
        line = "<p>Закрыто крестиком</p>"
        s.type_into(s.text_box(s.main, "Код страницы"), line)
        s.close_window(s.main)
        wait_until(lambda: not s.running(), 10, 0.05, "the program to end")
        check(s.proc.returncode == 0, "exit code %s" % s.proc.returncode)
        check(s.journals() == [cp1251(line)], "the journal holds the page: %r" % s.journals())
        s.restart()
        restore_and_save(s, line)


@scenario
def characters_outside_code_page(program, supplied, screens):
    """"é" typed and "😀" pasted into the page editor become their numeric
    character references at once, and "Сохранить" writes them; in the
    package name (a box that is no page) "é" becomes "?" and the status bar
    says so."""
    with Session(program, supplied, screens, SERVER_FILES) as s:
        close_tips(s)
        memo = s.text_box(s.main, "Код страницы")
        s.type_into(memo, "<p>caf")
        s.type("é")
        wait_until(lambda: page_text(s) == "<p>caf&#233;", 5, 0.05, "the reference typed", lambda: page_text(s))
        s.set_clipboard(" 😀</p>")
        s.key("ctrl+v")
        expected = "<p>caf&#233; &#128512;</p>"
        wait_until(lambda: page_text(s) == expected, 5, 0.05, "the reference pasted", lambda: page_text(s))
        s.screenshot("references", s.main)
        s.menu("Файл", "Сохранить")
        wait_until(lambda: s.exists("SaveCode.txt") and s.read("SaveCode.txt") == expected.encode("ascii"), 5, 0.05,
                   "SaveCode.txt with the references", lambda: s.exists("SaveCode.txt") and s.read("SaveCode.txt"))

        # One "Вернуть назад" takes the pasted text and its reference away together.
        s.menu("Правка", "Вернуть назад")
        wait_until(lambda: page_text(s) == "<p>caf&#233;", 5, 0.05, "the paste undone", lambda: page_text(s))

        form3 = open_window(s, ("Файл", "Новый...", "Пакет"), NEW_PACKAGE)
        name = s.find(form3, "text", "Название пакета на английском языке:")
        s.click(name)
        wait_until(lambda: s.states(name).contains(s.atspi.STATE_FOCUSED), 5, 0.05, "the keyboard in the name")
        s.type("café")
        wait_until(lambda: s.text(name) == "caf?", 5, 0.05, "the name with \"?\"", lambda: s.text(name))
        wait_until(lambda: "заменён" in status_text(s), 5, 0.05, "the status bar", lambda: status_text(s))


@scenario
def live_view(program, supplied, screens):
    """"Живой просмотр" in a real browser engine (headless Chromium): its
    address opens through xdg-open, the page arrives in Windows-1251 with its
    Cyrillic intact, and the browser follows the page editor by itself: a
    loaded page and a typed word appear without any reload by the test, at
    the place the page was scrolled to."""
    from chromium import Chromium
    browser = Chromium()  # skips where chromium is missing
    with Session(program, supplied, screens, SERVER_FILES) as s:
        close_tips(s)
        s.menu("Запуск", "Живой просмотр")
        address = s.wait_opened(1)[0]
        check(re.match(r"^http://127\.0\.0\.1:\d+/[0-9a-f]{32}/$", address), "opened %r" % address)
        wait_until(lambda: status_text(s) == "Живой просмотр: " + address, 5, 0.05, "the status text",
                   lambda: status_text(s))
        browser.log = os.path.join(s.tmp, "chromium.log")
        with browser:
            browser.open(address)

            def body():
                return browser.evaluate("document.readyState == 'complete' && document.body.innerText") or ""
            wait_until(lambda: "Здравствуйте, это моя первая страница." in body(), 20, 0.1, "the page in the browser",
                       body)
            check(browser.evaluate("document.characterSet") == "windows-1251", "character set %r"
                  % browser.evaluate("document.characterSet"))
            check(browser.evaluate("document.title") == "Заголовок окна", "title %r" % browser.evaluate("document.title"))

            # A long page, loaded by "Загрузить код": the browser shows it.
            with open(s.path("code.txt"), "wb") as f:
                f.write(crlf("<html><body>", *["<p>Строка %d</p>" % i for i in range(300)], "</body></html>"))
            s.press(s.button(s.main, "Загрузить код"))
            wait_until(lambda: "Строка 299" in body(), 10, 0.1, "the loaded page in the browser", body)

            # Scrolled down, a word typed at the end of the page: the browser
            # shows it by itself, still scrolled down.
            browser.evaluate("window.scrollTo(0, 2000); window.kvarnisTest = 1")
            check(browser.evaluate("window.scrollY") == 2000, "scrolled to %r" % browser.evaluate("window.scrollY"))
            memo = s.text_box(s.main, "Код страницы")
            s.click(memo)
            wait_until(lambda: s.states(memo).contains(s.atspi.STATE_FOCUSED), 5, 0.05, "the keyboard in the page editor")
            s.key("ctrl+End")
            s.type("<p>Живое слово</p>")
            wait_until(lambda: "Живое слово" in body(), 10, 0.1, "the typed word in the browser", body)
            check(browser.evaluate("window.kvarnisTest") is None, "the page reloaded itself")
            wait_until(lambda: browser.evaluate("window.scrollY") == 2000, 5, 0.1, "the place scrolled to",
                       lambda: browser.evaluate("window.scrollY"))

        # Chosen again: the same address opens again.
        s.menu("Запуск", "Живой просмотр")
        check(s.wait_opened(2) == [address, address], "opened %r" % s.opened())


def files_below(folder):
    found = set()
    for root, _, files in os.walk(folder):
        found.update(os.path.join(root, name) for name in files)
    return found


def temporaries(folder, before):
    """Files in `folder` (and below) that were not there before: what an
    ended program left behind."""
    return sorted(files_below(folder) - before)


def display_lost(program, supplied, case):
    """Kills the program's X server (a logout, a dropped ssh -X session) with
    an error box open, or in the middle of a download: the program ends
    without a crash and leaves no temporary file behind."""
    with Session(program, supplied, None, SERVER_FILES, name=case,
                 server_mode="drip" if case == "download" else "serve") as s:
        s.window(TIPS, wait=15)
        before = files_below(s.work) | files_below(s.temp)
        if case == "box":
            s.focus_nothing()
            s.press(s.button(s.main, "Загрузить сохранённый код"))
            s.box()
        else:
            s.menu("Компоненты", "Установка пакета...")
            form11 = wait_until(lambda: installation_window(s, "package"), 10, 0.05, "the package installation window")
            s.press(s.button(form11, "Загрузить"))
            # The transfer under way, a byte every 0.3 s, with its progress box.
            progress = wait_until(lambda: [w for w in s.windows() if s.find_all(w, "push button", "Отмена")],
                                  10, 0.05, "the progress box")[0]
            time.sleep(1)
            check(s.find_all(progress, "push button", "Отмена"), "the download still under way")
        s.kill_display()
        wait_until(lambda: not s.running(), 20, 0.1, "the program to end")
        output = s.program_output()
        check(s.proc.returncode in (0, 1), "the program ended by signal or with %s\n%s" % (s.proc.returncode, output[-3000:]))
        check("Sanitizer" not in output and "Segmentation" not in output, output[-3000:])
        left = temporaries(s.work, before) + temporaries(s.temp, before)
        check(not left, "left behind %r" % left)


@scenario
def display_lost_while_typing(program, supplied, screens):
    """The X server goes away a moment after the user typed a line, before
    the pause after which the journal is written: the program writes it as
    it ends, so the next start could bring the line back."""
    with Session(program, supplied, screens, SERVER_FILES) as s:
        close_tips(s)
        for attempt in range(3):
            line = "<p>Набрано перед обрывом связи %d</p>" % attempt
            s.type_into(s.text_box(s.main, "Код страницы"), line)
            # Still within the pause: the journal does not hold the line yet.
            if cp1251(line) not in s.journals():
                break
        else:
            raise Skip("the journal was written before the display could be taken away")
        s.kill_display()
        wait_until(lambda: not s.running(), 20, 0.1, "the program to end")
        output = s.program_output()
        check(s.proc.returncode in (0, 1), "the program ended by signal or with %s\n%s" % (s.proc.returncode, output[-3000:]))
        check("Sanitizer" not in output and "Segmentation" not in output, output[-3000:])
        check(cp1251(line) in s.journals(), "the journal holds the typed line: %r" % s.journals())


@scenario
def display_lost_with_box(program, supplied, screens):
    """The X server goes away while an error box is open."""
    display_lost(program, supplied, "box")


@scenario
def display_lost_in_download(program, supplied, screens):
    """The X server goes away in the middle of a download."""
    display_lost(program, supplied, "download")


def x_window(display, name):
    """The X window of the program's window `name`, or None (no accessibility
    bus needed: this works from the first moment the window is mapped)."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name],
                           capture_output=True, text=True, env=dict(os.environ, DISPLAY=display)).stdout.split()
    return found[0] if found else None


@scenario
def typing_across_tips(program, supplied, screens):
    """A user types into the page editor from the first moment: the tips
    window opens a second after start without taking the keyboard, so every
    key lands in the page. A click then gives it the keyboard, and Esc
    closes it."""
    typed = "the quick brown fox jumps over the lazy dog again and again"
    for attempt in range(3):
        with Session(program, supplied, screens, SERVER_FILES, wait_for_main=False) as s:
            main = wait_until(lambda: x_window(s.display, APP_TITLE), 30, 0.02, "the main window on the screen")
            geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", main], capture_output=True,
                                      text=True, env=dict(os.environ, DISPLAY=s.display)).stdout
            values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
            # Into the page editor, which fills the window's left part.
            s.click_at(int(values["X"]) + 200, int(values["Y"]) + 150)
            if x_window(s.display, TIPS):
                continue  # too late to type before the tips window: start again
            sent = 0
            after = 0
            while sent < len(typed) and after < 3 * 4:
                s.xdotool("type", "--delay", "40", "--", typed[sent:sent + 4])
                sent += 4
                if x_window(s.display, TIPS):
                    after += 4
            s.xdotool("type", "--delay", "40", "--", typed[sent:])
            check(after > 0, "the tips window opened while keys were typed")
            s.wait_for_program()
            tips = s.window(TIPS, wait=10)
            wait_until(lambda: typed in page_text(s), 10, 0.05, "every key in the page editor", lambda: page_text(s))
            tip = s.text_box(tips, "Совет")
            check(s.text(tip) == "Чтобы начать свой проект, нажмите Файл->Новый->Проект.\n",
                  "the tip is untouched: %r" % s.text(tip))
            # A click in the tips window gives it the keyboard.
            s.click(tip)
            wait_until(lambda: s.states(tip).contains(s.atspi.STATE_FOCUSED), 5, 0.05, "the keyboard in the tip")
            s.key("ctrl+End")
            s.type("ok")
            wait_until(lambda: s.text(tip).endswith("ok"), 5, 0.05, "typing in the tip", lambda: s.text(tip))
            # Esc closes it as its close box does.
            s.key("Escape")
            s.window_gone(TIPS)
            check(typed in page_text(s), "the page keeps the typed text")
            s.check_running()
            return
    check(False, "the program never showed its main window a second before the tips window")


@scenario
def odd_working_folder(program, supplied, screens):
    """A working folder whose name is Windows-1251 bytes ("Проект", as old
    archives and Windows disks have it) with a project file named so too:
    chosen in the file dialog, compiled, started, saved; then the folder is
    removed (saving names it in the error box) and made again (saving works
    there again, and the batch files run there)."""
    folder = "Проект".encode("cp1251")
    at_root = os.path.exists("/SaveCode.txt")
    with Session(program, supplied, screens, SERVER_FILES, work_name=folder) as s:
        close_tips(s)
        project = os.path.join(s.work, os.fsdecode("Проект.wp".encode("cp1251")))
        with open(project, "wb") as f:
            f.write(cp1251("<b>Проект</b>\r\n"))

        s.menu("Файл", "Открыть проект...")
        dialog = wait_until(lambda: [w for w in s.windows() if w.getRoleName() == "dialog" and w.name != APP_TITLE],
                            10, 0.05, "the file dialog")[0]
        # The dialog opens in the working folder. Qt lists no name that is
        # not UTF-8, but the name typed as it reads in Windows-1251 finds it.
        s.screenshot("OddFolderDialog", dialog)
        s.type_into([e for e in s.find_all(dialog, "text") if s.enabled(e)][0], "Проект.wp")
        s.key("Return")
        s.window_gone(dialog.name)
        wait_until(lambda: page_text(s) == "<b>Проект</b>\n", 10, 0.05, "the project in the page editor",
                   lambda: page_text(s))

        s.menu("Проект", "Компилировать проект")
        wait_until(lambda: s.exists("Web.html"), 10, 0.05, "Web.html in the folder")
        check(s.read("SaveCode.txt") == cp1251("<b>Проект</b>\r\n"), "SaveCode.txt holds the project")
        url = "file://" + urllib.parse.quote(os.fsencode(os.path.join(s.work, "Web.html")))
        check(s.wait_opened(1) == [url], "the page opens in the browser: %r, not %r" % (s.opened(), url))

        # Removed: every save names the file in the folder, readably; nothing is written elsewhere.
        shutil.rmtree(s.work)
        s.menu("Файл", "Сохранить")
        shown_folder = os.path.join(s.tmp, "Проект")
        text = s.answer_box("enter", expect="Cannot create file")
        check('"%s/SaveCode.txt"' % shown_folder in text, "the error box names the file: %r" % text)
        check(os.path.exists("/SaveCode.txt") == at_root and s.work_name not in os.listdir(s.tmp),
              "nothing written anywhere else")

        # Made again: the commands work there.
        shutil.copytree(supplied, s.work, symlinks=True)
        s.menu("Файл", "Сохранить")
        wait_until(lambda: s.exists("SaveCode.txt") and s.read("SaveCode.txt") == cp1251("<b>Проект</b>\r\n"), 10,
                   0.05, "SaveCode.txt in the folder made again")
        s.menu("Запуск", "Старт проекта")
        wait_until(lambda: s.exists("Web.html"), 10, 0.05, "Web.html in the folder made again")
        s.menu("Проект", "Удалить из проекта...")
        wait_until(lambda: not s.exists("Web.html"), 10, 0.05, "DELWEB.BAT to run in the folder made again")


CHECK_WINDOW = "Проверка страницы"
META = b'<meta http-equiv="Content-Type" content="text/html; charset=windows-1251">'


def selection(acc):
    t = acc.queryText()
    return t.getSelection(0)[:2] if t.getNSelections() > 0 else None


def caret(acc):
    return acc.queryText().caretOffset


@scenario
def find_replace_check(program, supplied, screens):
    """The page editor's own tools through their keys and menus: Ctrl+F and
    typing find as the user types, F3 goes on, Esc gives the page back the
    keyboard; Ctrl+H and "Заменить всё", undone by "Вернуть назад";
    "Проверить страницу" and its fix "Добавить", saved by "Сохранить"; a
    finding that leads to its line; and a long check ended with "Отмена"."""
    with Session(program, supplied, screens, SERVER_FILES) as s:
        close_tips(s)
        memo = s.text_box(s.main, "Код страницы")

        # The default page lacks a character set: "Добавить" declares it, "Сохранить" keeps it.
        s.menu("Проект", "Проверить страницу")
        form = s.window(CHECK_WINDOW)
        s.screenshot("PageCheckForm", form)
        findings = [i.name for i in s.find_all(form, "list item")]
        check(any(f.startswith("Строка 2, символ 1: не указана кодировка страницы") for f in findings),
              "the charset finding: %r" % findings)
        s.click(s.button(form, "Добавить"))
        with_meta = DEFAULT_PAGE.replace(b"<head>\r\n", b"<head>\r\n" + META + b"\r\n")
        wait_until(lambda: page_text(s) == with_meta.decode("cp1251").replace("\r\n", "\n"), 10, 0.05,
                   "the meta line in the page", lambda: page_text(s))
        s.menu("Файл", "Сохранить")
        wait_until(lambda: s.exists("SaveCode.txt") and s.read("SaveCode.txt") == with_meta, 10, 0.05,
                   "SaveCode.txt with the meta line", lambda: s.exists("SaveCode.txt") and s.read("SaveCode.txt"))
        s.close_window(form)
        s.window_gone(CHECK_WINDOW)

        # Ctrl+F, typing, F3, Esc.
        s.raise_window(s.main)
        s.click(memo)
        s.key("ctrl+f")
        find = s.text_box(s.main, "Найти:")
        wait_until(lambda: s.states(find).contains(s.atspi.STATE_FOCUSED), 5, 0.05, "the keyboard in the find box")
        s.type("ЗДРАВ")
        text = page_text(s)
        start = text.index("Здрав")
        wait_until(lambda: selection(memo) == (start, start + 5), 5, 0.05, "the match selected", lambda: selection(memo))
        s.screenshot("FindBar", s.main)
        s.key("ctrl+a")
        s.type("</")
        # Typing searches on from where the search stands.
        first = text.index("</", start)
        wait_until(lambda: selection(memo) == (first, first + 2), 5, 0.05, "the first </", lambda: selection(memo))
        s.key("F3")
        second = text.index("</", first + 2)
        wait_until(lambda: selection(memo) == (second, second + 2), 5, 0.05, "the next </", lambda: selection(memo))
        s.key("Escape")
        wait_until(lambda: s.states(memo).contains(s.atspi.STATE_FOCUSED), 5, 0.05, "the keyboard back in the page")
        check(not s.find_all(s.main, "text", "Найти:"), "Esc closes the find bar")

        # Ctrl+H, "Заменить всё", "Вернуть назад".
        s.key("ctrl+h")
        find = s.text_box(s.main, "Найти:")
        s.type_into(find, "пожаловать")
        s.type_into(s.text_box(s.main, "Заменить на:"), "домой")
        s.click(s.button(s.main, "Заменить всё"))
        wait_until(lambda: "Добро домой!" in page_text(s), 10, 0.05, "the replacement", lambda: page_text(s))
        wait_until(lambda: status_text(s) == "Заменено: 1", 5, 0.05, "the status text", lambda: status_text(s))
        s.menu("Правка", "Вернуть назад")
        wait_until(lambda: page_text(s) == text, 10, 0.05, "the page as it was", lambda: page_text(s))
        s.click(s.button(s.main, "Закрыть"))

        # A finding leads to its line.
        s.type_into(memo, "<p>раз</p>")
        s.key("Return")
        s.type("<p>Текст <b>жирный</p>")
        wait_until(lambda: page_text(s) == "<p>раз</p>\n<p>Текст <b>жирный</p>", 10, 0.05, "the typed page",
                   lambda: page_text(s))
        s.menu("Проект", "Проверить страницу")
        form = s.window(CHECK_WINDOW)
        finding = "Строка 2, символ 10: нет закрывающего тэга </b> перед </p>"
        item = wait_until(lambda: s.find_all(form, "list item", finding), 10, 0.05, "the finding",
                          lambda: [i.name for i in s.find_all(form, "list item")])[0]
        s.click(item)
        place = len("<p>раз</p>\n") + 9
        wait_until(lambda: caret(memo) == place, 5, 0.05, "the cursor at the finding", lambda: caret(memo))

        # A long check with the progress box, ended with "Отмена".
        line = cp1251("<p>Здравствуйте, это моя страница: текст, ссылки.</p>") + b"\r\n"
        with open(s.path("code.txt"), "wb") as f:
            f.write(line * 400000)
        s.press(s.button(s.main, "Загрузить код"))
        wait_until(lambda: memo.queryText().getText(0, 15) == "<p>Здравствуйте", 60, 0.1, "the long page loaded")
        s.menu("Проект", "Проверить страницу")

        def progress_box():
            for w in s.windows():
                if w.name == APP_TITLE and s.find_all(w, "push button", "Отмена"):
                    return w
            return None
        box = wait_until(progress_box, 20, 0.02, "the progress box")
        s.screenshot("ProgressBox", box)
        s.press(s.find_all(box, "push button", "Отмена")[0])
        wait_until(lambda: progress_box() is None, 30, 0.1, "the progress box to close")
        label = wait_until(lambda: [l for l in s.find_all(form, "label") if s.text_or_name(l) == "Проверка отменена."],
                           10, 0.1, "the cancelled check", lambda: [s.text_or_name(l) for l in s.find_all(form, "label")])
        check(label and not s.find_all(form, "list item"), "a cancelled check shows no findings")
        check(s.read("SaveCode.txt") == with_meta, "nothing written by the check")
        s.check_running()
