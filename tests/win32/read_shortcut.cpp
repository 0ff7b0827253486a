// Reads a shell shortcut back as the Start menu would start it:
//   read_shortcut.exe SHORTCUT.lnk
// The path may name environment variables (%APPDATA%\...). Prints, one a
// line, the shortcut's full path, its target, its arguments, its working
// folder and the user's Documents folder, as name=value in UTF-8; status 1
// when there is no such shortcut.
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>

static const int PATH_CHARACTERS = 32768;
static const int USAGE_STATUS = 2;

static std::wstring wide(const char* text) {
    std::wstring out(MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], static_cast<int>(out.size()));
    out.resize(out.size() - 1);
    return out;
}

static void print(const char* name, const wchar_t* value) {
    std::string out(WideCharToMultiByte(CP_UTF8, 0, value, -1, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_UTF8, 0, value, -1, &out[0], static_cast<int>(out.size()), nullptr, nullptr);
    std::printf("%s=%s\n", name, out.c_str());
}

static int read_shortcut(const std::wstring& path) {
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return 1;
    int status = 1;
    static wchar_t value[PATH_CHARACTERS];
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
        print("shortcut", path.c_str());
        value[0] = L'\0';
        (void)link->GetPath(value, PATH_CHARACTERS, nullptr, SLGP_RAWPATH);
        print("target", value);
        value[0] = L'\0';
        (void)link->GetArguments(value, PATH_CHARACTERS);
        print("arguments", value);
        value[0] = L'\0';
        (void)link->GetWorkingDirectory(value, PATH_CHARACTERS);
        print("folder", value);
        status = 0;
    }
    if (file)
        file->Release();
    link->Release();
    return status;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: read_shortcut SHORTCUT.lnk\n", stderr);
        return USAGE_STATUS;
    }
    static wchar_t path[PATH_CHARACTERS];
    if (ExpandEnvironmentStringsW(wide(argv[1]).c_str(), path, PATH_CHARACTERS) == 0)
        return 1;
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 1;
    int status = read_shortcut(path);
    wchar_t* documents = nullptr;
    if (status == 0 && SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &documents)))
        print("documents", documents);
    CoTaskMemFree(documents);
    CoUninitialize();
    return status;
}
