"""The layer check on small trees made for each case: a clean tree passes, and each way of
breaking the layers is reported, naming the file, the line and what is wrong."""
import importlib.util
import shutil
import tempfile
import unittest
from pathlib import Path

_spec = importlib.util.spec_from_file_location("check_layers", Path(__file__).parents[2] / "scripts/check-layers.py")
check_layers = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check_layers)

# module folder -> (its files with their includes, its target, the roots the target sees)
BASE = {
    "platform/runtime": ({"R.h": [], "R.cpp": ['"R.h"']}, "dw_runtime", ["runtime"]),
    "platform/uikit": ({"U.h": ["<runtime/R.h>"], "U.cpp": ['"U.h"']}, "dw_uikit", ["uikit", "runtime"]),
    "platform/colorpicker": ({"K.cpp": ["<uikit/U.h>"]}, "dw_colorpicker", ["colorpicker", "uikit", "runtime"]),
    "platform/progress": ({"G.h": ["<uikit/U.h>"], "G.cpp": ['"G.h"']}, "dw_progress", ["progress", "uikit", "runtime"]),
    "host/contract": ({"C.h": ["<runtime/R.h>"], "C.cpp": ['"C.h"']}, "dw_contract", ["contract", "runtime"]),
    "host": ({"H.h": ["<contract/C.h>", "<uikit/U.h>"], "H.cpp": ['"H.h"']}, "dw_host",
             ["host", "contract", "uikit", "runtime"]),
    "views": ({"V.h": ["<host/H.h>"], "V.cpp": ['"V.h"']}, "dw_views", ["views", "host", "contract", "uikit", "runtime"]),
    "nightstand": ({"N.h": ["<views/V.h>"], "N.cpp": ['"N.h"', "<host/H.h>"]}, "dw_nightstand",
                   ["nightstand", "views", "host", "contract", "uikit", "runtime"]),
    "sim/run": ({"S.h": ["<uikit/U.h>"], "S.cpp": ['"S.h"', "<contract/C.h>"]}, "dw_run", ["run", "contract", "uikit", "runtime"]),
}


class LayerCheck(unittest.TestCase):
    def setUp(self):
        self.dirs = []
        self.fresh()

    def tearDown(self):
        for d in self.dirs:
            shutil.rmtree(d, ignore_errors=True)

    def fresh(self):
        """A new tree, the base one, in a folder of its own."""
        self.dirs.append(Path(tempfile.mkdtemp(prefix="dw-layers-test-")))
        self.source = self.dirs[-1] / "source"
        self.build = self.dirs[-1] / "build"
        self.modules = {m: ({f: list(i) for f, i in files.items()}, t, list(r)) for m, (files, t, r) in BASE.items()}

    def add_include(self, module, file, spelled):
        self.modules[module][0][file].append(spelled)

    def findings(self, extra_include_dirs=None):
        targets = []
        for module, (files, target, roots) in self.modules.items():
            folder = self.source / module
            folder.mkdir(parents=True, exist_ok=True)
            for name, includes in files.items():
                (folder / name).write_text("".join(f"#include {i}\n" for i in includes))
            name = module.split("/")[-1]
            (self.build / "include" / name).mkdir(parents=True, exist_ok=True)
            link = self.build / "include" / name / name
            if not link.exists():
                link.symlink_to(folder)
            if target is None:
                continue
            dirs = [self.build / "include" / r for r in roots] + (extra_include_dirs or {}).get(target, [])
            sources = [{"path": (folder / f).resolve(), "includes": dirs} for f in files if f.endswith(".cpp")]
            targets.append({"name": target, "sources": sources})
        checker = check_layers.Checker(check_layers.Tree(self.source, self.build), targets)
        return [check_layers.describe(f) for f in checker.run()]

    def test_a_tree_that_keeps_the_layers_passes(self):
        self.assertEqual(self.findings(), [])

    def test_each_broken_rule_is_reported(self):
        # (module, file, include, roots its target gains, the findings)
        cases = [
            ("views", "V.cpp", "<nightstand/N.h>", ["nightstand"],
             ["views/V.cpp:2: views includes <nightstand/N.h> of nightstand, which is not below it"]),
            ("views", "V.cpp", "<nightstand/N.h>", [],
             ["views/V.cpp:2: includes <nightstand/N.h> of nightstand, which dw_views does not link",
              "views/V.cpp:2: views includes <nightstand/N.h> of nightstand, which is not below it"]),
            ("host", "H.cpp", "<views/V.h>", ["views"],
             ["host/H.cpp:2: host includes <views/V.h> of views, which is not below it"]),
            ("platform/colorpicker", "K.cpp", "<progress/G.h>", ["progress"],
             ["platform/colorpicker/K.cpp:2: platform/colorpicker includes <progress/G.h> of platform/progress, "
              "which is not below it"]),
            # The header does not compile in the targets of uikit's other users either.
            ("platform/uikit", "U.h", "<contract/C.h>", ["contract"],
             ["platform/uikit/U.h:2: includes <contract/C.h> of host/contract, which dw_colorpicker does not link",
              "platform/uikit/U.h:2: includes <contract/C.h> of host/contract, which dw_progress does not link",
              "platform/uikit/U.h:2: platform/uikit includes <contract/C.h> of host/contract, which is not below it"]),
            ("sim/run", "S.cpp", "<host/H.h>", ["host"],
             ["sim/run/S.cpp:3: sim/run includes host's <host/H.h>: outside the extension, only its contract "
              "(<contract/DuskwellContract.h>) may be included"]),
            ("views", "V.h", '"../nightstand/N.h"', [],
             ['views/V.h:2: reaches nightstand by the relative path "../nightstand/N.h"; spell it <nightstand/N.h> '
              "and link nightstand",
              "views/V.h:2: views includes <../nightstand/N.h> of nightstand, which is not below it"]),
            ("views", "V.h", "<host/contract/C.h>", [],
             ["views/V.h:2: spells a header of host/contract through the root of host (<host/contract/C.h>)"]),
        ]
        for module, file, include, roots, expected in cases:
            with self.subTest(include=include, into=f"{module}/{file}", roots=roots):
                self.fresh()
                self.add_include(module, file, include)
                self.modules[module][2].extend(roots)
                self.assertEqual(self.findings(), expected)

    def test_a_header_no_source_includes_is_read_with_its_modules_target(self):
        self.modules["platform/runtime"][0]["Orphan.h"] = ["<uikit/U.h>"]
        self.assertEqual(self.findings(), [
            "platform/runtime/Orphan.h:1: includes <uikit/U.h> of platform/uikit, which dw_runtime does not link",
            "platform/runtime/Orphan.h:1: platform/runtime includes <uikit/U.h> of platform/uikit, which is not below it",
        ])

    def test_an_include_path_that_is_no_modules_root_is_reported(self):
        # The whole tree on a target's include path: a module's header found through it.
        self.add_include("sim/run", "S.cpp", "<host/contract/C.h>")
        self.assertEqual(self.findings({"dw_run": [self.source]}), [
            f"sim/run/S.cpp:3: reaches host/contract through the include path {self.source}, which is not host/contract's root",
        ])

    def test_code_in_no_layer_and_a_module_no_target_builds_are_reported(self):
        self.modules["extra"] = ({"X.cpp": []}, None, [])
        self.modules["nightstand"] = (self.modules["nightstand"][0], None, [])
        self.assertEqual(self.findings(), [
            "extra: holds C++ sources but is in no layer of scripts/check-layers.py",
            "nightstand: nightstand is a module, but no target of the build compiles it",
        ])


if __name__ == "__main__":
    unittest.main()
