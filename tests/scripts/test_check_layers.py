"""The layer check run on small made-up source trees: what docs/layers.md forbids fails it,
what it allows passes."""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "check-layers.py"

# Files every tree holds: a framework that speaks the platform, as the real one does.
FRAMEWORK = {
    "framework/core/Files.h": "#include <unistd.h>\n#include <sys/stat.h>\n#include <string>\n",
    "framework/media/Picture.h": '#include <QImage>\n#include "framework/core/Files.h"\n',
    "framework/fonts/FontService.h": "#include <fontconfig/fontconfig.h>\n",
    "framework/gui/Window.h": '#include <QtWidgets/QWidget>\n#include "framework/media/Picture.h"\n',
    "pdf/foundation/PDFUtil.h": '#include <string>\n#include "framework/core/Files.h"\n',
    "pdf/document/PDFImage.h": '#include "pdf/foundation/PDFUtil.h"\n',
    "pdf/document/PDFPictureImage.h": '#include "framework/media/Picture.h"\n',
    "pdf/fonts/PDFFont.h": '#include "pdf/document/PDFImage.h"\n',
    "page/Window1.h": '#include <cstdio>\n#include "framework/gui/Window.h"\n#include "pdf/fonts/PDFFont.h"\n',
}


def run(extra):
    """The script's exit code and output on the framework above with the extra files."""
    with tempfile.TemporaryDirectory() as folder:
        src = Path(folder) / "src"
        for name, text in {**FRAMEWORK, **extra}.items():
            path = src / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
        result = subprocess.run([sys.executable, str(SCRIPT), str(src)], capture_output=True, text=True, check=False)
        return result.returncode, result.stdout + result.stderr


class CheckLayersTest(unittest.TestCase):
    def test_a_tree_that_keeps_the_rules_passes(self):
        code, output = run({})
        self.assertEqual(code, 0, output)

    def test_each_forbidden_include_fails_and_is_named(self):
        cases = [
            # (what, the files added, a fault line the output must hold)
            ("Qt in the page", {"page/PageGrid.cpp": "#include <QImage>\n"},
             "page/PageGrid.cpp: includes <QImage>: only framework/ speaks Qt"),
            ("a Qt module header in the PDF document classes",
             {"pdf/document/PDFPage.cpp": "#include <QtGui/QPainter>\n"},
             "pdf/document/PDFPage.cpp: includes <QtGui/QPainter>: only framework/ speaks Qt"),
            ("a lower-case Qt header in the editing windows", {"editing/fenster2.h": "#include <qglobal.h>\n"},
             "editing/fenster2.h: includes <qglobal.h>: only framework/ speaks Qt"),
            ("Qt in the foundation", {"pdf/foundation/PDFName.h": "#include <QString>\n"},
             "pdf/foundation/PDFName.h: includes <QString>: only framework/ speaks Qt"),
            ("fontconfig in the font classes", {"pdf/fonts/PDFFontFile.cpp": "#include <fontconfig/fontconfig.h>\n"},
             "pdf/fonts/PDFFontFile.cpp: includes <fontconfig/fontconfig.h>: only framework/ speaks fontconfig"),
            ("POSIX in the application", {"app/App.cpp": "#include <unistd.h>\n"},
             "app/App.cpp: includes <unistd.h>: only framework/ speaks POSIX"),
            ("a POSIX system header in the picture store", {"page/PictureStore.cpp": "#include <sys/mman.h>\n"},
             "page/PictureStore.cpp: includes <sys/mman.h>: only framework/ speaks POSIX"),
            ("POSIX threads in the help window", {"help/Hilfefenster.cpp": "#include <pthread.h>\n"},
             "help/Hilfefenster.cpp: includes <pthread.h>: only framework/ speaks POSIX"),
            ("Qt reached by the foundation through a framework header",
             {"pdf/foundation/PDFMatrix.h": '#include "framework/media/Picture.h"\n'},
             "pdf/foundation/PDFMatrix.h: reaches Qt (<QImage>) through "
             "pdf/foundation/PDFMatrix.h -> framework/media/Picture.h"),
            ("Qt reached by the font classes through a document class",
             {"pdf/fonts/PDFCIDFont.cpp": '#include "pdf/document/PDFPictureImage.h"\n'},
             "pdf/fonts/PDFCIDFont.cpp: reaches Qt (<QImage>) through "
             "pdf/fonts/PDFCIDFont.cpp -> pdf/document/PDFPictureImage.h -> framework/media/Picture.h"),
            ("an include a layer up", {"framework/core/Up.h": '#include "page/Window1.h"\n'},
             "framework/core/Up.h: includes page/Window1.h, a layer above (page over framework/core)"),
            ("a circle", {"page/A.h": '#include "page/B.h"\n', "page/B.h": '#include "page/A.h"\n'},
             "circle: page/A.h -> page/B.h -> page/A.h"),
            ("a folder in no layer", {"tools/Tool.h": "#include <string>\n"},
             "tools/Tool.h: lies in no layer"),
        ]
        for what, files, fault in cases:
            with self.subTest(what):
                code, output = run(files)
                self.assertEqual(code, 1, output)
                self.assertIn(fault, output)

    def test_what_the_layers_may_speak_passes(self):
        cases = [
            ("the document classes reach Qt through framework_media",
             {"pdf/document/PDFPictureImage.cpp": '#include "pdf/document/PDFPictureImage.h"\n'}),
            ("the standard library and the C library's own headers anywhere",
             {"pdf/fonts/PDFCMap.cpp": "#include <cstdio>\n#include <time.h>\n#include <signal.h>\n"}),
            ("libraries that are not the platform", {"pdf/document/JPEG.cpp": "#include <jpeglib.h>\n"}),
            ("a name that only begins like Qt's", {"page/Quad.cpp": "#include <quadmath>\n"}),
        ]
        for what, files in cases:
            with self.subTest(what):
                code, output = run(files)
                self.assertEqual(code, 0, output)


if __name__ == "__main__":
    unittest.main()
