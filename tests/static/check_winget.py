#!/usr/bin/env python3
"""The release's manifest for the Windows package manager against the published schemas: each of
its three files valid, the three naming one package and version, its checksum that of the zip
beside it, and its expected return codes those of the table in docs/deploying.md.

Usage: tests/static/check_winget.py <release-folder> <schema-folder> <docs/deploying.md>"""
import glob
import hashlib
import json
import os
import re
import sys

import jsonschema
import yaml

release, schemas, doc = sys.argv[1:4]
if not os.path.isdir(schemas):
    sys.exit(f"winget manifest: no schemas in {schemas} (the project's shared/ folder beside the "
             "clone, or QL_SHARED=<folder>)")
problems = []
kinds = {"version": None, "defaultLocale": None, "installer": None}
for path in sorted(glob.glob(os.path.join(release, "winget", "*.yaml"))):
    with open(path, encoding="utf-8") as f:
        manifest = yaml.safe_load(f)
    kind = manifest.get("ManifestType") if isinstance(manifest, dict) else None
    if kind not in kinds or kinds[kind] is not None:
        problems.append(f"{path}: ManifestType {kind!r} unknown or given twice")
        continue
    kinds[kind] = manifest
    with open(os.path.join(schemas, f"manifest.{kind}.1.10.0.json"), encoding="utf-8") as f:
        schema = json.load(f)
    validator = jsonschema.validators.validator_for(schema)(schema)
    for e in sorted(validator.iter_errors(manifest), key=str):
        where = "/".join(str(p) for p in e.absolute_path) or "(top)"
        problems.append(f"{os.path.basename(path)}: {where}: {e.message}")
missing = [k for k, m in kinds.items() if m is None]
if missing:
    problems.append("no " + ", ".join(missing) + " manifest")
ids = {(m.get("PackageIdentifier"), m.get("PackageVersion")) for m in kinds.values() if m}
if len(ids) > 1:
    problems.append(f"the files name different packages: {sorted(ids)}")
listed = set()
if kinds["installer"]:
    for inst in kinds["installer"].get("Installers") or []:
        name = inst.get("InstallerUrl", "").rsplit("/", 1)[-1]
        try:
            with open(os.path.join(release, name), "rb") as f:
                sha = hashlib.sha256(f.read()).hexdigest()
        except OSError as e:
            problems.append(f"InstallerUrl names {name}, which the release lacks ({e.strerror})")
            continue
        if inst.get("InstallerSha256", "").lower() != sha:
            problems.append(f"InstallerSha256 is not the SHA-256 of {name} ({sha})")
    listed = {c["InstallerReturnCode"] for c in kinds["installer"].get("ExpectedReturnCodes") or []}
    with open(doc, encoding="utf-8") as f:
        documented = {int(c) for c in re.findall(r"^\| *`?([1-9][0-9]*)`? *\|", f.read(), re.M)}
    if listed != documented:
        problems.append(f"expected return codes {sorted(listed)}, {doc} documents {sorted(documented)}")
for p in problems:
    print("winget manifest:", p)
if not problems:
    print(f"winget manifest: {len(kinds)} files valid against schema 1.10.0, "
          f"{len(listed)} return codes as documented, the zip's checksum")
sys.exit(1 if problems else 0)
