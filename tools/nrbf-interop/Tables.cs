// The game's table classes as the .NET binary formatter sees them. Built into
// an assembly named "cupdrop" so the type names in the streams match the ones
// our writer uses. DATAS_PRIVATE / DATAS_PROTECTED change how the inherited
// dictionary's member is named in the stream.
using System;
using System.Collections.Generic;
using System.Reflection;

[assembly: AssemblyVersion("1.0.0.0")]

namespace Assets.Config
{
    [Serializable]
    public abstract class ConfigDataBase
    {
        public virtual uint Key() { return 0; }
        public virtual void DeserializeMember() { }
    }

    [Serializable]
    public abstract class ConfigBase<T> where T : ConfigDataBase
    {
#if DATAS_PRIVATE
        private
#elif DATAS_PROTECTED
        protected
#else
        public
#endif
        Dictionary<uint, T> m_Datas = new Dictionary<uint, T>();

        [NonSerialized] private List<T> _list;

        public void AddData(T data)
        {
            if (data == null || m_Datas.ContainsKey(data.Key())) return;
            m_Datas.Add(data.Key(), data);
        }

        public List<T> GetDataList()
        {
            if (_list == null) _list = new List<T>(m_Datas.Values);
            return _list;
        }
    }

    [Serializable]
    public class ShopData : ConfigDataBase
    {
        public uint ID;
        public string Describe_CN;
        public string Describe_EN;
        public string Icon;
        public string Model;
        public uint BuyType;
        public uint Price;
        public uint Type;
        public uint Had;
        public override uint Key() { return ID; }
    }

    [Serializable]
    public class BoxData : ConfigDataBase
    {
        public uint ID;
        public int Num;
        public int Rate;
        public int Type;
        public override uint Key() { return ID; }
    }

    [Serializable]
    public class GachaPoolItem : ConfigDataBase
    {
        public uint ID;
        public bool isCoin;
        public uint modelId;
        public string modelImg;
        public int num;
        public bool isGet;
        public override uint Key() { return ID; }
    }

    [Serializable]
    public class ConstStringData : ConfigDataBase
    {
        public uint ID;
        public string CN;
        public string EN;
        private string des;
        public string Des { get { return des; } set { des = value; } }
        public override uint Key() { return ID; }
    }

    [Serializable]
    public class TestConfigData : ConfigDataBase
    {
        public uint ID;
        public string Name;
        public string Content;
        public override uint Key() { return ID; }
    }

    [Serializable] public class ShopDataConfig : ConfigBase<ShopData> { }
    [Serializable] public class BoxDataConfig : ConfigBase<BoxData> { }
    [Serializable] public class GachaPoolItemConfig : ConfigBase<GachaPoolItem> { }
    [Serializable] public class ConstStringDataConfig : ConfigBase<ConstStringData> { }
    [Serializable] public class TestConfigDataConfig : ConfigBase<TestConfigData> { }
}
