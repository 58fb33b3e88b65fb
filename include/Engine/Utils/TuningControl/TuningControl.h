// The renderer's tuning parameters: a tree of named float parameters loaded from the
// tuning file, read through pointers and bound to handlers, edited on screen and saved.
//
// Parameter names are dotted paths ("Tuning.Colors.ActiveAdd.r"). Looking a parameter
// up creates it when it is missing; pointers to values stay valid for the life of the
// object. Main thread only.
#pragma once

#include "Engine/Utils/TuningControl/Branch.h"
#include "Engine/Utils/TuningControl/ChangeHandler.h"
#include "Engine/Utils/TuningControl/EditorLayout.h"
#include "Engine/Utils/TuningControl/FileSystem.h"
#include "Engine/Utils/TuningControl/FileWriter.h"
#include "Engine/Utils/TuningControl/Handlers.h"
#include "Engine/Utils/TuningControl/Leaf.h"
#include "Engine/Utils/TuningControl/LeafInfo.h"
#include "Engine/Utils/TuningControl/LinkRule.h"
#include "Engine/Utils/TuningControl/Node.h"
#include "Engine/Utils/TuningControl/PathResolver.h"
#include "Engine/Utils/TuningControl/StructLoader.h"
#include "Engine/Utils/TuningControl/TextCanvas.h"
#include "Engine/Utils/TuningControl/Value.h"
#include "Engine/Utils/TuningControl/VisibleFilter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TuningControl {
public:
    using EValueType = Tuning::EValueType;
    using CNamedValue = Tuning::CNamedValue;
    using CLeafInfo = Tuning::CLeafInfo;
    using CValue = Tuning::CValue;
    using CNode = Tuning::CNode;
    using CLineRef = Tuning::CLineRef;
    using CBranch = Tuning::CBranch;
    using CLeaf = Tuning::CLeaf;
    using CStructLoader = Tuning::CStructLoader;
    using CPathResolver = Tuning::CPathResolver;
    using CChangeHandler = Tuning::CChangeHandler;
    using CHandler2 = Tuning::CHandler2;
    using CHandler3 = Tuning::CHandler3;
    using CHandler4 = Tuning::CHandler4;
    using CHandler5 = Tuning::CHandler5;
    using CLinkRule = Tuning::CLinkRule;
    using CVisibleFilter = Tuning::CVisibleFilter;
    using CEditorLayout = Tuning::CEditorLayout;

    static constexpr EValueType TYPE_FLOAT = Tuning::TYPE_FLOAT;
    static constexpr EValueType TYPE_INT = Tuning::TYPE_INT;
    static constexpr EValueType TYPE_BOOL = Tuning::TYPE_BOOL;
    static constexpr int LOAD_SKIP_UNUSED = Tuning::LOAD_SKIP_UNUSED;
    static constexpr int LOAD_IGNORE_UNUSED = Tuning::LOAD_IGNORE_UNUSED;
    static constexpr int LOAD_MARK_UNUSED = Tuning::LOAD_MARK_UNUSED;

    // The built-in defaults: resource type and id.
    static constexpr const char* kControlFileType = "CONTROLFILE";
    static constexpr int kDefaultsResourceId = 108;
    // Where the application saves the edited tree when the user leaves with Escape.
    static constexpr const char* kValuesFileName = "values.txt";
    // The label of the root's line in the editor.
    static constexpr const char* kRootLabel = " --------";

    TuningControl();
    virtual ~TuningControl();
    TuningControl(const TuningControl&) = delete;
    TuningControl& operator=(const TuningControl&) = delete;

    void SetChangeHandler(CChangeHandler* handler) { m_changeHandler = handler; }

    // Lookup; each creates what is missing (with the value 0) and never fails.
    CLeaf& GetLeaf(const std::string& name, bool isArray = false);
    // Creates nothing.
    bool HasParameter(const std::string& name);
    // The address of the first value, kept and read every frame by the caller.
    float* GetValuePtr(const std::string& name);
    // As GetValuePtr; a parameter created here starts with defaultValue.
    float* GetValue(const std::string& name, float defaultValue);
    CValue* GetValueEntry(const std::string& name, float defaultValue);
    void GetValues(const std::string& name, std::vector<float>& values);

    // Binds f to the parameters and calls it at once with their current values. An
    // owner (any address that names the object the handler reaches) lets
    // RemoveHandlersOf take the object's handlers away before it goes.
    void AddHandler(const std::string& name, Tuning::Handler1 f, const void* owner = nullptr);
    void AddHandler2(const std::string& name1, const std::string& name2, Tuning::Handler2 f,
                     const void* owner = nullptr);
    void AddHandler3(const std::string& name1, const std::string& name2, const std::string& name3,
                     Tuning::Handler3 f, const void* owner = nullptr);
    void AddHandler4(const std::string& name1, const std::string& name2, const std::string& name3,
                     const std::string& name4, Tuning::Handler4 f, const void* owner = nullptr);
    void AddHandler5(const std::string& name1, const std::string& name2, const std::string& name3,
                     const std::string& name4, const std::string& name5, Tuning::Handler5 f,
                     const void* owner = nullptr);
    void CallHandlers(const std::string& name);
    void CallAllHandlers();
    // Reports an edit: the change handler first, then the handlers of name.
    void NotifyChange(const std::string& name, float value);
    // Moves the single-value handlers whose names the new rule matches to the names it gives.
    void LinkHandlers(const std::string& pattern, const std::string& replacement);
    std::string ApplyLinkRules(const std::string& name) const;
    // How many handlers are filed under the name; a handler of several names counts
    // under each of them.
    size_t CountHandlers(const std::string& name) const;
    // Erases every handler filed under a name that pattern matches in full.
    void RemoveHandlers(const std::string& pattern);
    // Erases every handler bound with that owner, whatever names it is filed under;
    // handlers of other owners on the same names stay. A null owner erases nothing.
    void RemoveHandlersOf(const void* owner);

    bool HasChanges() const { return m_root.HasChanges(); }
    bool LoadDefaults();
    // The line at which the last load that stops at a failing line (the defaults, a
    // file with the resource fallback, a file of the main storage) stopped: its number,
    // counted from 1, and its text. Number 0 when every line parsed or nothing was read.
    struct CFailedLine {
        int number = 0;
        std::string text;
    };
    const CFailedLine& GetFailedLine() const { return m_failedLine; }
    bool LoadFile(const std::string& path, int resourceId, int mode);
    bool LoadValuesFile(const std::string& path, int mode);
    bool LoadStorageFile(const std::string& path, int mode);
    // Writes the tree through path + ".tmp", keeping five backups. false, with the old
    // file and its backups as they were, when anything could not be written or renamed.
    bool Save(const std::string& path);
    void WriteSelection(Tuning::CTuningFileWriter& file) const;
    // The file operations Save uses; null restores the runtime library's.
    void SetFileSystem(Tuning::IFileSystem* fileSystem);

    void SelectLine(int delta);
    void SelectByPath(const std::vector<std::string>& parts, int element);

    // The on-screen editor. The application forwards every key press while the
    // parameter "EnableControl" is above 0; while "Tuning.EnableDraw" is 0 only X
    // (which switches the drawing back on) does anything.
    void OnKeyDown(uint32_t virtualKey);
    void ExpandAll(bool expand);
    // The selected path and the filter, two lines above the topmost tree line. The program
    // draws into a Tuning::CCachedTextCanvas (Engine/Graphics/CachedTextCanvas.h).
    void DrawHeader(Tuning::ITextCanvas& text, const CEditorLayout& layout);
    // The header, then the tree's lines around the selection.
    void Draw(Tuning::ITextCanvas& text, const CEditorLayout& layout);
    CVisibleFilter& GetFilter() { return m_filter; }
    // Whether "EnableControl" is above 0 (the parameter is created and marked read).
    bool IsEditorEnabled();
    // What the application does when the user leaves with Escape: while the editor is
    // enabled and some shown value differs from its defined value, saves the tree to
    // path. true when the file was written.
    bool SaveOnEscape(const std::string& path = kValuesFileName);

    CBranch& GetRoot() { return m_root; }
    CStructLoader& GetLoader() { return *m_loader; }
    CPathResolver& GetResolver() { return *m_resolver; }
    CNode* GetSelectedNode() const { return m_selectedNode; }
    int GetSelectedElement() const { return m_selectedElement; }
    const std::string& GetSelectedPath() const { return m_selectedPath; }
    int GetSelectedLine() const { return m_selectedLine; }
    bool GetShowDetails() const { return m_showDetails; }
    void SetShowDetails(bool show) { m_showDetails = show; }

private:
    // A bound handler and the owner it was bound with (null: none).
    template <typename Record> struct CBinding {
        std::shared_ptr<const Record> record;
        const void* owner = nullptr;
    };
    template <typename Record> using Registry = std::multimap<std::string, CBinding<Record>>;

    // The current first value of name, marking the leaf used and read.
    float ReadValue(const std::string& name);
    template <typename Record> void CallRecord(const Record& record);
    template <typename Record>
    void CallRecordsUnder(const Registry<Record>& registry, const std::string& name);
    template <typename Record> void CallAllRecords(const Registry<Record>& registry);
    template <typename Record>
    void AddMultiHandler(Registry<Record>& registry, Record record, const void* owner);
    void CallMultiHandlersUnder(const std::string& name);
    bool ParseLinesUntilFailure(const std::vector<std::string>& lines, int mode);
    // Parses line number `number`; a failure is kept as the failed line.
    bool ParseOrRecordFailure(const std::string& line, int number, int mode);
    bool LoadResourceLines(int resourceId, int mode);
    bool FinishLoad(bool result);
    bool WriteTemporaryFile(const std::string& path);
    bool ReplaceWithBackups(const std::string& path);
    // The editor's key groups: with Control, with Shift, and the plain keys.
    void OnFilterKey(uint32_t virtualKey);
    void OnShiftKey(uint32_t virtualKey);
    void OnEditKey(uint32_t virtualKey);
    // The selected leaf, or null when the selection is on a branch.
    CLeaf* GetSelectedLeaf() const;
    // The selected leaf when the selection is on one of its values (not an array header).
    CLeaf* GetSelectedValueLeaf() const;
    void TypeChar(char c);
    void ReportChange();
    void ReselectCurrentPath();
    void ToggleParameter(const std::string& name, bool report);

    std::unique_ptr<CStructLoader> m_loader;
    std::unique_ptr<CPathResolver> m_resolver;
    CVisibleFilter m_filter{&m_root};
    CBranch m_root;
    CChangeHandler* m_changeHandler = nullptr;
    CNode* m_selectedNode = nullptr;
    int m_selectedElement = 0;
    std::string m_selectedPath;
    // The header's " (filter)" piece, rebuilt in place every frame the filter shows.
    std::string m_filterPiece;
    int m_selectedLine = 0;
    bool m_showDetails = true;
    Registry<Tuning::Handler1> m_handlers1;
    Registry<CHandler2> m_handlers2;
    Registry<CHandler3> m_handlers3;
    Registry<CHandler4> m_handlers4;
    Registry<CHandler5> m_handlers5;
    std::vector<CLinkRule> m_linkRules;
    Tuning::IFileSystem* m_fileSystem;
    CFailedLine m_failedLine;
};
