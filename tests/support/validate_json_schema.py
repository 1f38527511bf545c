#!/usr/bin/env python3
"""Validates JSON files against a JSON Schema (draft 2020-12).

Usage: validate_json_schema.py SCHEMA FILE...
Exits 0 when every file is valid, 1 when one is not (each fault is printed with its place),
2 when the schema or a file cannot be read.
"""
import json
import sys

import jsonschema


def main(arguments):
    if len(arguments) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        with open(arguments[0], encoding="utf-8") as file:
            schema = json.load(file)
        jsonschema.Draft202012Validator.check_schema(schema)
    except (OSError, ValueError, jsonschema.SchemaError) as fault:
        print(f"{arguments[0]}: {fault}", file=sys.stderr)
        return 2
    validator = jsonschema.Draft202012Validator(schema)
    status = 0
    for path in arguments[1:]:
        try:
            with open(path, encoding="utf-8") as file:
                document = json.load(file)
        except (OSError, ValueError) as fault:
            print(f"{path}: {fault}", file=sys.stderr)
            return 2
        faults = sorted(validator.iter_errors(document), key=lambda e: list(e.absolute_path))
        for fault in faults:
            place = "/".join(str(part) for part in fault.absolute_path) or "(document)"
            print(f"{path}: {place}: {fault.message}", file=sys.stderr)
        if faults:
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
