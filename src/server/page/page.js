// The treasure page: its settings are the API's query parameters, which are the
// command line's report options, so the address bar, the API and the command
// line all say the same thing. Every text from the server is set as text.
"use strict";

const $ = (id) => document.getElementById(id);

// What /api/options says: the report options by name, the categories, the formats.
let known = { options: new Map(), categories: [] };
// The query of the report on show, with its seed: the copies and the download use it.
let shownQuery = "";

// The controls this page draws itself; any other report option gets a plain one.
const OwnControls = new Set(["seed", "count", "value", "budget", "tolerance", "modifier", "no-values", "only",
  "exclude", "format", "explain", "split", "group"]);
const extraControls = new Map();  // option name -> its input

function element(tag, attributes = {}, text) {
  const made = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, value);
  if (text !== undefined) made.textContent = text;
  return made;
}

// "count=5&only=rings&explain": a switch is its bare name.
function queryText(pairs) {
  return pairs.map(([name, value]) =>
    value === null ? encodeURIComponent(name) : encodeURIComponent(name) + "=" + encodeURIComponent(value)).join("&");
}

function isSwitch(name) {
  const option = known.options.get(name);
  return option !== undefined && option.argument === "";
}

function limitChoice() {
  return document.querySelector("input[name=limit]:checked").value;
}

// The settings as query parameters, in the order the command line lists them.
function settingsQuery({ withSeed = true } = {}) {
  const pairs = [];
  const seed = $("seed").value.trim();
  if (withSeed && seed !== "") pairs.push(["seed", seed]);
  const limit = limitChoice();
  pairs.push([limit, $("amount").value.trim()]);
  if (limit === "budget" && $("tolerance").value.trim() !== "") pairs.push(["tolerance", $("tolerance").value.trim()]);
  const modifier = $("modifier").value.trim();
  if (modifier !== "" && modifier !== "100") pairs.push(["modifier", modifier]);
  if (!$("show-values").checked) pairs.push(["no-values", null]);
  pairs.push(...categoryPairs());
  if (!$("split-field").hidden && $("split").value.trim() !== "") pairs.push(["split", $("split").value.trim()]);
  if (!$("group-field").hidden && $("group").checked) pairs.push(["group", null]);
  if ($("explain").checked) pairs.push(["explain", null]);
  for (const [name, input] of extraControls) {
    if (isSwitch(name)) {
      if (input.checked) pairs.push([name, null]);
    } else if (input.value.trim() !== "") {
      pairs.push([name, input.value.trim()]);
    }
  }
  return pairs;
}

// All on: nothing said. None on: every one excluded, so the server says why no report can be made.
function categoryPairs() {
  const boxes = [...document.querySelectorAll("#categories input")];
  const on = boxes.filter((box) => box.checked).map((box) => box.value);
  if (on.length === boxes.length) return [];
  if (on.length === 0) return [["exclude", boxes.map((box) => box.value).join(",")]];
  return [["only", on.join(",")]];
}

// The odds take the switches and the modifier only.
function oddsQuery() {
  return settingsQuery({ withSeed: false }).filter(([name]) => ["modifier", "only", "exclude"].includes(name));
}

function categoryIndex(name) {
  const lower = name.toLowerCase();
  const byName = known.categories.indexOf(lower);
  return byName >= 0 ? byName : Number(name) - 1;
}

// The controls set from an address's query parameters.
function applyQuery(search) {
  const params = new URLSearchParams(search);
  const value = (name) => params.get(name);
  $("seed").value = value("seed") ?? "";
  for (const limit of ["count", "value", "budget"]) {
    const radio = document.querySelector(`input[name=limit][value=${limit}]`);
    if (radio !== null && params.has(limit)) {
      radio.checked = true;
      $("amount").value = value(limit);
    }
  }
  $("tolerance").value = value("tolerance") ?? "";
  $("modifier").value = value("modifier") ?? "100";
  $("show-values").checked = !switchOn(params, "no-values");
  const boxes = [...document.querySelectorAll("#categories input")];
  const only = params.get("only");
  const excluded = (params.get("exclude") ?? "").split(",").filter((name) => name !== "").map(categoryIndex);
  boxes.forEach((box, index) => {
    const named = only === null || only.split(",").map(categoryIndex).includes(index);
    box.checked = named && !excluded.includes(index);
  });
  $("split").value = value("split") ?? "";
  $("group").checked = switchOn(params, "group");
  $("explain").checked = switchOn(params, "explain");
  for (const [name, input] of extraControls) {
    if (isSwitch(name)) input.checked = switchOn(params, name);
    else input.value = value(name) ?? "";
  }
  showLimit();
}

function switchOn(params, name) {
  return params.has(name) && !["0", "false", "off", "no"].includes(params.get(name));
}

function showLimit() {
  const limit = limitChoice();
  $("amount-label").textContent = { count: "Items", value: "Value over (gp)", budget: "Budget (gp)" }[limit];
  $("tolerance-field").hidden = limit !== "budget";
}

function status(text, isError = false) {
  $("status").textContent = text;
  $("status").classList.toggle("error", isError);
}

async function fetchText(path) {
  const response = await fetch(path, { headers: { Accept: "application/json, text/plain" } });
  const text = await response.text();
  if (!response.ok) {
    let message = `${response.status} ${response.statusText}`;
    try {
      message = JSON.parse(text).error;
    } catch (ignored) {
      // not the API's error document
    }
    throw new Error(message);
  }
  return text;
}

function rollsText(rolls) {
  return rolls.map((roll) => `d${roll.die} ${roll.face} ${roll.for}`).join(", ");
}

function showReport(doc) {
  const showValues = $("show-values").checked;
  const shareOf = new Map();
  (doc.shares ?? []).forEach((share, number) => {
    for (const index of share.items) shareOf.set(index, number + 1);
  });
  const body = $("items");
  body.replaceChildren();
  doc.items.forEach((item, index) => {
    const row = element("tr");
    const name = element("td", { class: "item" });
    const details = element("details");
    details.append(element("summary", {}, item.text));
    details.append(element("p", { class: "rolls" },
      item.rolls ? rollsText(item.rolls) : "A grouped line's items drew dice of their own: ungroup to see them."));
    details.open = $("explain").checked;
    name.append(details);
    row.append(name);
    row.append(element("td", { class: "num value-column" }, String(item.value_gp)));
    row.append(element("td", { class: "category" }, item.category));
    const share = item.share ?? shareOf.get(index);
    row.append(element("td", { class: "num share-column" }, share !== undefined ? String(share) : ""));
    body.append(row);
  });
  const table = $("report");
  table.classList.toggle("no-values", !showValues);
  table.classList.toggle("no-shares", doc.shares === undefined);
  $("footer").textContent = `Number of Items: ${doc.count}` +
    (showValues ? ` \u00b7 Total Gold Piece Value: ${doc.total_gp}` : "");
  table.hidden = false;

  // Whatever else the document tells (the shares' totals, how close a budget came).
  const notes = $("notes");
  notes.replaceChildren();
  (doc.shares ?? []).forEach((share, number) => {
    notes.append(element("li", {}, `Share ${number + 1}: ${share.items.length} items, total ${share.total_gp} gp`));
  });
  if (doc.budget !== undefined) {
    const budget = doc.budget;
    notes.append(element("li", {}, `Budget ${budget.budget_gp} gp: ${budget.left_gp} gp left, ` +
      (budget.within_tolerance ? `within the tolerance of ${budget.tolerance_percent}%` :
        `more than the tolerance of ${budget.tolerance_percent}%`)));
  }
  for (const [key, value] of Object.entries(doc)) {
    if (["items", "count", "total_gp", "seed", "shares", "budget"].includes(key)) continue;
    notes.append(element("li", {}, `${key.replaceAll("_", " ")}: ${typeof value === "object" ? JSON.stringify(value) : value}`));
  }
  $("actions").hidden = false;
}

async function roll({ remember = true } = {}) {
  const pairs = settingsQuery();
  status("Rolling\u2026");
  try {
    // The rolls come along for each item to open, but a grouped line stands for
    // items that drew dice of their own, so a grouped report has none.
    const grouped = pairs.some(([name]) => name === "group");
    const extra = grouped ? [] : [["explain", null]];
    const doc = JSON.parse(await fetchText("/api/report?" + queryText([...pairs, ["format", "json"], ...extra])));
    $("seed").value = String(doc.seed);
    const withSeed = pairs.some(([name]) => name === "seed") ? pairs : [["seed", String(doc.seed)], ...pairs];
    shownQuery = queryText(withSeed);
    // A link to this address rolls the same treasure; a link opened keeps its place in the history.
    if (location.search !== "?" + shownQuery) history[remember ? "pushState" : "replaceState"](null, "", "/?" + shownQuery);
    $("download-json").href = "/api/report?" + shownQuery + "&format=json";
    $("download-json").download = `treasure-seed-${doc.seed}.json`;
    showReport(doc);
    status(`Seed ${doc.seed}`);
    document.body.dataset.seed = String(doc.seed);
    document.body.dataset.rolls = String(Number(document.body.dataset.rolls ?? 0) + 1);
    if ($("odds").open) await showOdds();
  } catch (error) {
    status(error.message, true);
  }
}

async function copyReport(format, label) {
  try {
    const text = await fetchText(`/api/report?${shownQuery}&format=${format}`);
    await copyText(text);
    status(`Copied the report as ${label}.`);
  } catch (error) {
    status(`Could not copy: ${error.message}`, true);
  }
}

// The clipboard API is there on localhost only; elsewhere (a phone on the table's
// network) the older way still works.
async function copyText(text) {
  if (navigator.clipboard && window.isSecureContext) {
    await navigator.clipboard.writeText(text);
    return;
  }
  const area = element("textarea", { readonly: "", class: "offscreen" });
  area.value = text;
  document.body.append(area);
  area.select();
  const copied = document.execCommand("copy");
  area.remove();
  if (!copied) throw new Error("the browser refused");
}

function bar(fraction) {
  const outer = element("span", { class: "bar", "aria-hidden": "true" });
  const fill = element("span", { class: "fill" });
  fill.style.width = `${Math.max(0, Math.min(1, fraction)) * 100}%`;
  outer.append(fill);
  return outer;
}

async function showOdds() {
  try {
    const odds = JSON.parse(await fetchText("/api/odds?" + queryText(oddsQuery())));
    $("expected").textContent = `Expected value per item: ${odds.expected_value_gp} gp` +
      (odds.modifier_percent !== 100 ? ` (modifier ${odds.modifier_percent}%)` : "");
    const holder = $("odds-tables");
    holder.replaceChildren();
    for (const table of odds.tables) {
      if (Number(table.percent) === 0) continue;
      const section = element("section", { class: "odds-table" });
      const heading = element("h3");
      heading.append(element("span", { class: "label" }, `Table ${table.table}: ${table.category}`));
      heading.append(bar(Number(table.percent) / 100));
      heading.append(element("span", { class: "percent" }, `${Number(table.percent).toFixed(2)}%`));
      section.append(heading);
      const list = element("ul", { class: "odds-rows" });
      for (const row of table.rows) {
        const item = element("li");
        const value = row.value_gp ?? row.mean_value_gp;
        const name = row.name !== "" ? row.name : row.code_text ?? "";
        item.append(element("span", { class: "label" }, name));
        // Within its table, so that the rows of a rare table can be told apart.
        item.append(bar(Number(row.percent) / Number(table.percent)));
        item.append(element("span", { class: "percent" }, `${Number(row.percent).toFixed(2)}%`));
        item.append(element("span", { class: "num" }, value !== undefined ? `${value} gp` : ""));
        list.append(item);
      }
      section.append(list);
      holder.append(section);
    }
  } catch (error) {
    $("expected").textContent = error.message;
  }
}

// The options the page has no control of its own for: a switch or a field each.
function addExtraControls() {
  for (const option of known.options.values()) {
    if (OwnControls.has(option.name)) continue;
    const label = element("label", { class: option.argument === "" ? "" : "field", title: option.help });
    const input = element("input", { type: option.argument === "" ? "checkbox" : "text", id: `extra-${option.name}` });
    if (option.argument === "") {
      label.append(input, ` ${option.name}`);
    } else {
      label.append(element("span", {}, `${option.name} (${option.argument})`), input);
    }
    $("extras").append(label);
    extraControls.set(option.name, input);
  }
}

async function start() {
  const options = JSON.parse(await fetchText("/api/options"));
  known = { options: new Map(options.options.map((option) => [option.name, option])), categories: options.categories };
  const holder = $("categories");
  options.categories.forEach((name, index) => {
    const label = element("label");
    const box = element("input", { type: "checkbox", value: name, id: `category-${index + 1}` });
    box.checked = true;
    label.append(box, ` ${name}`);
    holder.append(label);
  });
  // The hoard options, once the command line has them.
  if (known.options.has("budget")) {
    const label = element("label");
    label.append(element("input", { type: "radio", name: "limit", value: "budget" }), " Budget (gp)");
    $("limits").append(label);
  }
  $("split-field").hidden = !known.options.has("split");
  $("group-field").hidden = !known.options.has("group");
  addExtraControls();
  for (const radio of document.querySelectorAll("input[name=limit]")) radio.addEventListener("change", showLimit);

  $("settings").addEventListener("submit", (event) => {
    event.preventDefault();
    roll();
  });
  $("new-seed").addEventListener("click", () => {
    $("seed").value = String(crypto.getRandomValues(new Uint32Array(1))[0]);
    roll();
  });
  $("copy-markdown").addEventListener("click", () => copyReport("markdown", "Markdown"));
  $("copy-csv").addEventListener("click", () => copyReport("csv", "CSV"));
  $("odds").addEventListener("toggle", () => {
    if ($("odds").open) showOdds();
  });
  window.addEventListener("popstate", () => {
    applyQuery(location.search);
    if (location.search !== "") roll({ remember: false });
  });

  applyQuery(location.search);
  // A link with settings rolls its treasure at once.
  if (location.search !== "") await roll({ remember: false });
  document.body.dataset.ready = "true";
}

document.addEventListener("DOMContentLoaded", () => {
  start().catch((error) => status(error.message, true));
});
