// Questions about files by name: OpenFile's existence test with the path it writes into its
// 136-byte record, and GetFileAttributesA.
#include <cstring>
#include <string>

#include "machine_test.h"
#include "winsim/machine.h"

using winsim::Desktop;

namespace {

struct Asked {
  HFILE result = 0;
  WORD error = 0xBAD;
  std::string path;
  BYTE fixedDisk = 0xEE;
  bool pathTerminatedInRecord = false;
};

Asked AskOpenFile(Desktop& pc, const std::string& name) {
  Asked asked;
  pc.startProbe([&] {
    OFSTRUCT record;
    std::memset(&record, 0xCC, sizeof record);  // an untouched byte shows
    record.cBytes = 136;
    asked.result = OpenFile(name.c_str(), &record, OF_EXIST);
    asked.error = record.nErrCode;
    asked.pathTerminatedInRecord =
        std::memchr(record.szPathName, '\0', sizeof record.szPathName) != nullptr;
    if (asked.pathTerminatedInRecord) asked.path = record.szPathName;
    asked.fixedDisk = record.fFixedDisk;
    return 0;
  });
  return asked;
}

const std::string LongFolder =
    "C:\\Program Files\\A folder whose name is long enough to take the whole path of the file "
    "inside it past what the record of OpenFile holds";

}  // namespace

TEST(FileQueries, OpenFileFindsFilesAndWritesTheirFullPath) {
  const struct {
    const char* name;
    HFILE result;
    WORD error;
    const char* path;
  } cases[] = {
      {"C:\\TOOLS\\BACKUP.EXE", 1, 0, "C:\\TOOLS\\BACKUP.EXE"},
      {"c:\\tools\\backup.exe", 1, 0, "c:\\tools\\backup.exe"},   // the case as given
      {"C:\\TOOLS\\README.TXT", 1, 0, "C:\\TOOLS\\README.TXT"},   // a document is a file too
      {"C:\\TOOLS\\MISSING.EXE", HFILE_ERROR, ERROR_FILE_NOT_FOUND, "C:\\TOOLS\\MISSING.EXE"},
      {"C:\\TOOLS", HFILE_ERROR, ERROR_FILE_NOT_FOUND, "C:\\TOOLS"},  // a folder is not a file
      {"C:\\TOOLS\\*.*", HFILE_ERROR, ERROR_FILE_NOT_FOUND, "C:\\TOOLS\\*.*"},
      {"NOTEPAD.EXE", 1, 0, "C:\\WINDOWS\\NOTEPAD.EXE"},  // a bare name: looked for in the Windows folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Desktop pc;
    pc.files().addProgram("C:\\TOOLS\\BACKUP.EXE");
    pc.files().addDocument("C:\\TOOLS\\README.TXT");
    pc.files().addProgram("C:\\WINDOWS\\NOTEPAD.EXE");
    Asked asked = AskOpenFile(pc, c.name);
    EXPECT_EQ(asked.result, c.result);
    EXPECT_EQ(asked.error, c.error);
    EXPECT_EQ(asked.path, c.path);
    if (c.result != HFILE_ERROR) {
      EXPECT_EQ(asked.fixedDisk, 1);  // C: is the fixed disk
    }
  }
}

// Wine in Windows 98 mode refuses a path beyond the record's 127 characters with an empty path.
TEST(FileQueries, OpenFileRefusesPathsLongerThanItsRecordHolds) {
  Desktop pc;
  std::string file = LongFolder + "\\TOOL.EXE";
  ASSERT_GT(file.size(), 127u);
  pc.files().addProgram(file);
  Asked asked = AskOpenFile(pc, file);
  EXPECT_EQ(asked.result, HFILE_ERROR);
  EXPECT_EQ(asked.error, ERROR_FILENAME_EXCED_RANGE);
  EXPECT_TRUE(asked.pathTerminatedInRecord);
  EXPECT_EQ(asked.path, "");
}

TEST(FileQueries, GetFileAttributesTellsFilesFromFolders) {
  Desktop pc;
  std::string file = LongFolder + "\\TOOL.EXE";
  pc.files().addProgram(file);
  pc.files().addFolder("C:\\EMPTY");
  const struct {
    std::string name;
    DWORD attributes;
  } cases[] = {
      {file, FILE_ATTRIBUTE_ARCHIVE},  // no limit of 127 characters here
      {LongFolder, FILE_ATTRIBUTE_DIRECTORY},
      {"C:\\EMPTY", FILE_ATTRIBUTE_DIRECTORY},
      {"C:\\", FILE_ATTRIBUTE_DIRECTORY},
      {"C:\\EMPTY\\NONE.EXE", INVALID_FILE_ATTRIBUTES},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD attributes = 0xBAD;
    DWORD error = 0xBAD;
    pc.startProbe([&] {
      SetLastError(0);
      attributes = GetFileAttributesA(c.name.c_str());
      error = GetLastError();
      return 0;
    });
    EXPECT_EQ(attributes, c.attributes);
    EXPECT_EQ(error, c.attributes == INVALID_FILE_ATTRIBUTES ? ERROR_FILE_NOT_FOUND : 0u);
  }
}
