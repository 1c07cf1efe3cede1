"""What the end-to-end suite's environment, driver and scenarios share: how a
scenario fails, how it is skipped, and how it waits for something to happen."""
import time

SKIP = 77  # CTest's SKIP_RETURN_CODE for these tests


class Skip(Exception):
    pass


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_until(predicate, timeout=10.0, step=0.05, what="a condition", seen=None):
    """Polls until predicate() is true; on time-out the failure names `what`
    and, when given, what seen() shows at that moment."""
    end = time.monotonic() + timeout
    while True:
        try:
            value = predicate()
        except Exception as error:
            # A program busy with long work (loading a large page) may leave
            # an accessibility call without a reply: ask again until the end.
            if type(error).__module__ != "gi.repository.GLib" or time.monotonic() > end:
                raise
            value = None
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what + ("" if seen is None else "; found %r" % (seen(),)))
        time.sleep(step)
