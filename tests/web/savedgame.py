"""The saved game as the browser stores it: the game's SQLite database among the files the page
keeps in IndexedDB, read back into {key: value}."""

import os
import sqlite3
import tempfile


def read(files, table="settings"):
    """`files`: {'database:store:path': bytes}. The settings of the stored selva.db; {} if none."""
    database = [k for k in files if k.endswith("/selva.db")]
    if not database:
        return {}
    if len(database) > 1:
        raise AssertionError(f"more than one stored database: {database}")
    with tempfile.TemporaryDirectory(prefix="selva-saved-") as folder:
        path = os.path.join(folder, "selva.db")
        for suffix in ("", "-wal", "-journal"):
            if database[0] + suffix in files:
                with open(path + suffix, "wb") as f:
                    f.write(files[database[0] + suffix])
        connection = sqlite3.connect(path)
        try:
            check = connection.execute("PRAGMA integrity_check").fetchone()[0]
            if check != "ok":
                raise AssertionError(f"the stored database is damaged: {check}")
            column = "name" if table == "preferences" else "key"
            return dict(connection.execute(f"SELECT {column}, value FROM {table}"))
        finally:
            connection.close()


def preferences(files):
    """The stored preferences: {name: value}; {} if none."""
    return read(files, "preferences")
