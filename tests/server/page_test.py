#!/usr/bin/python3
"""The treasure page of `quorvane serve` in headless Chromium, against the command line.

usage: page_test.py PROGRAM DATA_FILE [SCREENSHOT_DIR]

Starts the server on a free port of 127.0.0.1 with a copy of the tables in which one
potion's name is a script element, opens links with settings, rolls again, opens an
item's rolls and the odds, copies the report, works the page from the keyboard and at
a phone's width, and checks each table against what the command line writes. With
SCREENSHOT_DIR it leaves a phone and a desktop screenshot there.
"""

import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

try:
    from selenium import webdriver
    from selenium.common.exceptions import NoAlertPresentException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    sys.exit("page_test: Debian's python3-selenium is needed (run with /usr/bin/python3)")

PROGRAM, SHIPPED = sys.argv[1], sys.argv[2]
SHOTS = sys.argv[3] if len(sys.argv) > 3 else None
SCRIPT_NAME = "<script>alert(1)</script>"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def command_line(data, *args):
    run = subprocess.run([PROGRAM, "--data", data, *args], capture_output=True, timeout=30)
    if run.returncode != 0:
        raise RuntimeError(f"quorvane {' '.join(args)}: {run.stderr.decode()}")
    return run.stdout.decode("utf-8")


def start_server(data):
    server = subprocess.Popen([PROGRAM, "serve", "--port", "0", "--data", data], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE)
    line = server.stdout.readline().decode()
    port = re.search(r"127\.0\.0\.1:(\d+)/", line)
    if port is None:
        server.kill()
        sys.exit(f"page_test: the server did not start: {line}{server.stderr.read().decode()}")
    return server, f"http://127.0.0.1:{port.group(1)}"


def browser():
    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--disable-gpu", f"--user-data-dir={tempfile.mkdtemp()}"):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to run as root otherwise
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def wait(driver, what, condition, timeout=10):
    try:
        return WebDriverWait(driver, timeout).until(lambda d: condition(d))
    except Exception:
        check(False, f"timed out waiting for {what}")
        return None


def rolled(driver, count):
    """Waits for the page's count-th report since it was opened."""
    return wait(driver, f"report {count}", lambda d: d.find_element(By.TAG_NAME, "body").get_attribute("data-rolls")
                == str(count))


def table_rows(driver):
    rows = []
    for row in driver.find_elements(By.CSS_SELECTOR, "#items tr"):
        cells = row.find_elements(By.TAG_NAME, "td")
        # textContent: the names as set, their runs of blanks kept.
        rows.append((cells[0].find_element(By.TAG_NAME, "summary").get_attribute("textContent"),
                     cells[1].get_attribute("textContent"),
                     cells[2].text))
    return rows


def expected_rows(document):
    return [(item["text"], str(item["value_gp"]), item["category"]) for item in document["items"]]


def rolls_text(rolls):
    return ", ".join(f"d{r['die']} {r['face']} {r['for']}" for r in rolls)


def main():
    work = tempfile.mkdtemp()
    data = os.path.join(work, "tables.dat")
    with open(SHIPPED, "rb") as shipped:
        tables = shipped.read()
    check(b"\r\nBeast Speech\r\n" in tables, "the shipped tables have the potion to rename")
    with open(data, "wb") as out:
        out.write(tables.replace(b"\r\nBeast Speech\r\n", b"\r\n" + SCRIPT_NAME.encode() + b"\r\n", 1))

    server, base = start_server(data)
    driver = browser()
    try:
        run_checks(driver, base, data)
    finally:
        driver.quit()
        server.send_signal(signal.SIGTERM)
        try:
            check(server.wait(timeout=10) == 0, "the server ends with status 0 on SIGTERM")
        except subprocess.TimeoutExpired:
            server.kill()
            check(False, "the server ends on SIGTERM")
    if failures:
        sys.exit(f"{len(failures)} failed")
    print("page_test: every check passed")


def run_checks(driver, base, data):
    driver.set_window_size(1280, 1000)
    # A link with settings rolls its treasure at once, the command line's.
    driver.get(base + "/?seed=7&count=5&only=rings")
    rolled(driver, 1)
    expected = json.loads(command_line(data, "--seed", "7", "--count", "5", "--only", "rings", "--format", "json",
                                       "--explain"))
    check(table_rows(driver) == expected_rows(expected), f"seed 7: {table_rows(driver)} != {expected_rows(expected)}")
    footer = driver.find_element(By.ID, "footer").text
    check(footer == f"Number of Items: 5 \u00b7 Total Gold Piece Value: {expected['total_gp']}", f"footer: {footer}")
    check(driver.current_url == base + "/?seed=7&count=5&only=rings", f"address: {driver.current_url}")
    check([box.get_attribute("value") for box in driver.find_elements(By.CSS_SELECTOR, "#categories input:checked")]
          == ["rings"], "only rings switched on")

    # An item opens to show its rolls.
    first = driver.find_element(By.CSS_SELECTOR, "#items tr details")
    check(not first.find_element(By.CLASS_NAME, "rolls").is_displayed(), "rolls hidden until the item is opened")
    first.find_element(By.TAG_NAME, "summary").click()
    rolls = first.find_element(By.CLASS_NAME, "rolls")
    check(rolls.is_displayed() and rolls.text == rolls_text(expected["items"][0]["rolls"]), f"rolls: {rolls.text}")

    # Rolling again with a new seed: another treasure, the command line's for that seed.
    driver.find_element(By.ID, "new-seed").click()
    rolled(driver, 2)
    seed = driver.find_element(By.ID, "seed").get_attribute("value")
    check(seed != "7" and driver.current_url == f"{base}/?seed={seed}&count=5&only=rings", f"new seed: {seed}")
    expected = json.loads(command_line(data, "--seed", seed, "--count", "5", "--only", "rings", "--format", "json"))
    check(table_rows(driver) == expected_rows(expected), f"seed {seed}: the command line's items")

    # From the keyboard alone: a new count typed, Enter rolls; Tab reaches every control.
    amount = driver.find_element(By.ID, "amount")
    amount.send_keys(Keys.CONTROL, "a")
    amount.send_keys("3", Keys.ENTER)
    rolled(driver, 3)
    check(len(table_rows(driver)) == 3 and f"count=3" in driver.current_url, "Enter in the count field rolls 3 items")
    driver.get(driver.current_url)  # focus back at the start of the page
    rolled(driver, 1)
    reached = []
    for _ in range(80):
        ActionChains(driver).send_keys(Keys.TAB).perform()
        active = driver.switch_to.active_element
        reached.append(active.get_attribute("id") or active.tag_name)
        if reached[-1] == "roll":
            break
    for control in ("category-1", "amount", "modifier", "show-values", "explain", "seed", "new-seed", "roll"):
        check(control in reached, f"Tab reaches {control}: {reached}")
    driver.switch_to.active_element.send_keys(Keys.SPACE)
    rolled(driver, 2)
    check(len(table_rows(driver)) == 3, "Space on Roll rolls")

    # The copies are the command line's formats.
    origin = base
    driver.execute_cdp_cmd("Browser.grantPermissions",
                           {"origin": origin, "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    args = ["--seed", seed, "--count", "3", "--only", "rings"]
    for button, fmt, label in (("copy-markdown", "markdown", "Markdown"), ("copy-csv", "csv", "CSV")):
        driver.find_element(By.ID, button).click()
        wait(driver, f"the {label} copy", lambda d: d.find_element(By.ID, "status").text.startswith(
            ("Copied", "Could not")))
        check(driver.find_element(By.ID, "status").text == f"Copied the report as {label}.",
              f"copy as {label}: {driver.find_element(By.ID, 'status').text}")
        copied = driver.execute_async_script(
            "const done = arguments[0]; navigator.clipboard.readText().then(done, (e) => done('failed: ' + e));")
        check(copied == command_line(data, *args, "--format", fmt), f"the clipboard holds the {label} report")
    link = driver.find_element(By.ID, "download-json").get_attribute("href")
    with urllib.request.urlopen(link, timeout=10) as reply:
        check(reply.read().decode() == command_line(data, *args, "--format", "json"), "the download is the JSON report")

    # The odds of the switched-on tables, as bars.
    driver.find_element(By.CSS_SELECTOR, "#odds > summary").click()
    odds = json.loads(command_line(data, "--odds", "--only", "rings", "--format", "json"))
    tables = [t for t in odds["tables"] if float(t["percent"]) > 0]
    wait(driver, "the odds", lambda d: len(d.find_elements(By.CSS_SELECTOR, ".odds-table")) == len(tables))
    check(driver.find_element(By.ID, "expected").text == f"Expected value per item: {odds['expected_value_gp']} gp",
          f"expected value: {driver.find_element(By.ID, 'expected').text}")
    bars = driver.find_elements(By.CSS_SELECTOR, ".odds-rows .bar .fill")
    check(len(bars) == sum(len(t["rows"]) for t in tables) and all(b.size["width"] > 0 for b in bars[:3]),
          "a bar for every row")

    # A name holding a script element shows as its characters, and runs nothing.
    found = None
    for candidate in range(1, 200):
        report = json.loads(command_line(data, "--seed", str(candidate), "--count", "20", "--only", "potions",
                                         "--format", "json"))
        if any(SCRIPT_NAME in item["text"] for item in report["items"]):
            found = (candidate, report)
            break
    check(found is not None, "a seed that draws the renamed potion")
    if found is not None:
        driver.get(f"{base}/?seed={found[0]}&count=20&only=potions")
        rolled(driver, 1)
        names = [row[0] for row in table_rows(driver)]
        check(names == [item["text"] for item in found[1]["items"]], "the names as the command line gives them")
        check(any(SCRIPT_NAME in name for name in names), f"the name shows as text: {names}")
        check(driver.execute_script("return document.querySelectorAll('#items script').length") == 0,
              "no script element in the table")
        try:
            driver.switch_to.alert
            check(False, "a script ran")
        except NoAlertPresentException:
            pass

    # The hoard tools: a budget, shares and grouping, as the command line gives them.
    driver.get(base + "/?seed=8&count=12&split=3&group")
    rolled(driver, 1)
    expected = json.loads(command_line(data, "--seed", "8", "--count", "12", "--split", "3", "--group", "--format",
                                       "json"))
    check(table_rows(driver) == expected_rows(expected), f"split and grouped: {table_rows(driver)} != {expected_rows(expected)}")
    shares = [cell.text for cell in driver.find_elements(By.CSS_SELECTOR, "#items td.share-column")]
    check(shares == [str(item["share"]) for item in expected["items"]], f"the share column: {shares}")
    check(driver.find_element(By.ID, "split").get_attribute("value") == "3"
          and driver.find_element(By.ID, "group").is_selected(), "the split and group controls set from the link")
    notes = [li.text for li in driver.find_elements(By.CSS_SELECTOR, "#notes li")]
    check(notes[:3] == [f"Share {n + 1}: {len(s['items'])} items, total {s['total_gp']} gp"
                        for n, s in enumerate(expected["shares"])], f"the shares' totals: {notes}")
    driver.get(base + "/?seed=7&budget=25000")
    rolled(driver, 1)
    expected = json.loads(command_line(data, "--seed", "7", "--budget", "25000", "--format", "json", "--explain"))
    check(table_rows(driver) == expected_rows(expected), "budget: the command line's items")
    budget = expected["budget"]
    check(driver.find_element(By.ID, "notes").text.startswith(
        f"Budget 25000 gp: {budget['left_gp']} gp left, within the tolerance of 5%"),
        f"how close the budget came: {driver.find_element(By.ID, 'notes').text}")
    check(driver.find_element(By.CSS_SELECTOR, "input[name=limit][value=budget]").is_selected(), "budget chosen")

    # A bad setting: the command line's usage line, shown as an error.
    driver.get(base + "/?count=x")
    wait(driver, "the error", lambda d: d.find_element(By.ID, "status").text != "")
    check(driver.find_element(By.ID, "status").text == 'quorvane: --count needs a whole number, not "x"',
          f"error shown: {driver.find_element(By.ID, 'status').text}")

    # Nothing but the server's own files was fetched.
    fetched = driver.execute_script("return performance.getEntriesByType('resource').map((e) => e.name)")
    check(all(name.startswith(base + "/") for name in fetched), f"fetched from elsewhere: {fetched}")

    # At a phone's width: no sideways scrolling, the Roll button within reach.
    driver.set_window_size(390, 844)
    driver.get(base + "/?seed=7&count=8&only=rings,swords&explain")
    rolled(driver, 1)
    width = driver.execute_script("return [document.documentElement.scrollWidth, window.innerWidth]")
    check(width[0] <= width[1], f"no sideways scrolling at a phone's width: {width}")
    driver.find_element(By.ID, "roll").click()
    rolled(driver, 2)
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
        save_full(driver, os.path.join(SHOTS, "page-phone-390.png"))
        driver.set_window_size(1280, 900)
        driver.get(base + "/?seed=7&count=8&only=rings,swords")
        rolled(driver, 1)
        driver.find_element(By.CSS_SELECTOR, "#odds > summary").click()
        time.sleep(0.5)
        save_full(driver, os.path.join(SHOTS, "page-desktop-1280.png"))


def save_full(driver, path):
    """The whole page, not only what the window shows."""
    height = driver.execute_script("return document.documentElement.scrollHeight")
    width = driver.execute_script("return window.innerWidth")
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 500})
    driver.save_screenshot(path)
    driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


if __name__ == "__main__":
    main()
